#pragma once

#include <string>

namespace platform {

// The full path of the running program's file.
std::string ProgramPath();

}  // namespace platform
