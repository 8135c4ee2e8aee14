/*
 * Wraps what the system keeps for the whole process: standard descriptors, signals, environment
 * and the kernel's entries under /proc. Where a value cannot be had, the caller gets a fallback (a
 * fixed name, an empty string or none).
 */
#include "platform/system/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace platform {

void NameThisThread(const char* name) {
    ::pthread_setname_np(::pthread_self(), name);
}

std::string ProgramPath() {
    char buffer[PATH_MAX];
    // readlink writes no terminating null, so the string is built from the returned length.
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return "infoscreen";
    }
    return std::string(buffer, std::size_t(length));
}

void KeepStandardStreamsOpen() {
    // Upwards from 0: by the time a number is tested, the lower ones are taken, so open() cannot
    // land on one of them.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // open() takes the lowest free number: this one.
            ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        }
    }
}

void EndWithin(int milliseconds, int status) {
    // Detached, so the caller goes on with its clean-up; _exit then runs no destructors or exit
    // handlers, which could hang in turn.
    std::thread([milliseconds, status] {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        static const char said[] = "infoscreen: clean-up did not end in time; ending now\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, said, sizeof said - 1);
        ::_exit(status);
    }).detach();
}

void IgnoreBrokenPipe() {
    std::signal(SIGPIPE, SIG_IGN);
}

std::string EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::optional<int> PositiveSecondsFromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr) {
        return std::nullopt;
    }
    int value = 0;
    const char* end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, value);
    // "30" gives 30; "30s" stops before the end, and "" or a number too large for int sets the
    // error.
    if (error != std::errc() || stop != end || value <= 0) {
        return std::nullopt;
    }
    return value;
}

std::string BootId() {
    std::ifstream file("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(file, id);
    return id;
}

}  // namespace platform
