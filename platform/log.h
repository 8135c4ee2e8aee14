#pragma once

#include <string_view>

namespace platform {

// One line on standard error, prefixed with the program's name. Never fails: a standard error
// that is closed or a pipe whose reader went away loses the line quietly.
void LogLine(std::string_view text);

}  // namespace platform
