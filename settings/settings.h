#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/line_buffer.h"

namespace settings {

// The values of Settings.ini.
struct Settings {
    std::string CallFileName;             // line 1, characters 10 to 59
    std::int32_t SlideSeconds = 10;       // line 2, characters 10 to 59
    std::vector<std::string> SoundFiles;  // lines 3 to the last, at most 50 characters each
};

// The longest value that a line gives.
inline constexpr std::size_t kMaxValueLength = 50;

// Reads "Settings.ini" of the current directory through the line buffer `memo` into `values`.
// True when every step succeeded. On a failure the steps end there, so the values read before
// it stay and the others keep what they held. The buffer is empty afterwards either way.
// Shows nothing and lets no error escape.
bool ReadSettings(toolkit::LineBuffer& memo, Settings& values);

}  // namespace settings
