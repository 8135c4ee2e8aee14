#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <string_view>

#include "toolkit/line_buffer.h"

namespace settings {

// The values of Settings.ini.
struct Settings {
    std::string call_file_name;            // line 1, characters 10 to 59
    std::int32_t slide_seconds = 10;       // line 2, characters 10 to 59
    std::vector<std::string> sound_files;  // lines 3 to the last, at most 50 characters each
};

// The longest value that a line gives.
inline constexpr std::size_t kMaxValueLength = 50;

inline constexpr const char* kSettingsFileName = "Settings.ini";
inline constexpr platform::ReadLimit kSettingsLimit{1 * platform::kMebibyte, "a settings file"};

// Takes the values from the text of a settings file: the first nine characters of lines 1
// and 2 are skipped whatever they hold, the rest is the value; a sound line is what follows
// its first "=", or the whole line. True when every value was taken. On a failure the steps
// end there, so the values taken before it stay and the others keep what they held.
bool ParseSettings(std::string_view text, Settings& values);

// Reads "Settings.ini" of the current directory into `values` as ParseSettings does; a file
// that cannot be read is a failure that changes nothing. Shows nothing and lets no error
// escape.
bool ReadSettings(Settings& values);

}  // namespace settings
