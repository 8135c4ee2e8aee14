#include "platform/system/log.h"

#include <unistd.h>

#include <string>

namespace platform {

void LogLine(std::string_view text) {
    std::string line = "infoscreen: ";
    line.append(text);
    line += '\n';
    // One write, so that lines of several processes sharing a journal do not interleave. Its
    // result is of no use: there is nowhere else to report to.
    ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    (void)written;
}

}  // namespace platform
