#pragma once

#include <optional>
#include <string>

namespace platform {

// The full path of the running program's file.
std::string ProgramPath();

// A write to a pipe whose reader went away (standard error of a script that ended) fails with
// EPIPE instead of ending the program.
void IgnoreBrokenPipe();

// The value of an environment variable as a whole number of seconds above zero, if it is one.
std::optional<int> PositiveSecondsFromEnvironment(const char* name);

}  // namespace platform
