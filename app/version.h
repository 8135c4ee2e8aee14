#pragma once

namespace app {

// The program's version, as the build set it (the project's version in CMakeLists.txt):
// shown at the bottom left and reported in the metrics.
extern const char* const kVersion;

}  // namespace app
