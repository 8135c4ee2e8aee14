#pragma once

#include <optional>
#include <string>

namespace platform {

// The full path of the running program's file.
std::string ProgramPath();

// Opens /dev/null on whichever of standard input, output and error is closed, first thing:
// otherwise the next file or connection opened (the X server's) would get that number, and a
// log line would go into it.
void KeepStandardStreamsOpen();

// A write to a pipe whose reader went away (standard error of a script that ended) fails with
// EPIPE instead of ending the program.
void IgnoreBrokenPipe();

// The value of an environment variable; empty when it is not set.
std::string EnvironmentText(const char* name);

// The value of an environment variable as a whole number of seconds above zero, if it is one.
std::optional<int> PositiveSecondsFromEnvironment(const char* name);

}  // namespace platform
