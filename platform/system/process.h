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

// From now on the program has this long to end by itself; after that it ends at once with
// the status, and a line saying so. Clean-up that waits on another party (the X server's answer
// when a window is destroyed, a file system) can then never keep a stopped display from
// ending. Never blocks.
void EndWithin(int milliseconds, int status);

// Names the calling thread as `top -H` and /proc/PID/task/*/comm show it (15 bytes at most).
void NameThisThread(const char* name);

// The value of an environment variable; empty when it is not set.
std::string EnvironmentText(const char* name);

// The identity of this boot of the system (the kernel's boot_id): the steady clock (Clock)
// counts from the boot, so two of its readings compare across restarts of the program only
// within one boot. Empty where the kernel does not tell.
std::string BootId();

// The value of an environment variable as a whole number of seconds above zero, if it is one.
std::optional<int> PositiveSecondsFromEnvironment(const char* name);

}  // namespace platform
