/*
 * Resolves the /proc/self/exe link; readlink adds no terminating null, so the returned length
 * bounds the string.
 */
#include "platform/process.h"

#include <unistd.h>

#include <climits>

namespace platform {

std::string ProgramPath() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return "infoscreen";
    }
    return std::string(buffer, std::size_t(length));
}

}  // namespace platform
