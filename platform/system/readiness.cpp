/*
 * Waits in one poll call on two descriptors and tells which are ready.
 */
#include "platform/system/readiness.h"

#include <poll.h>

#include <algorithm>
#include <climits>

namespace platform {

Readiness WaitForEither(int first, int second, std::optional<std::chrono::milliseconds> timeout) {
    pollfd waits[2] = {{first, POLLIN, 0}, {second, POLLIN, 0}};
    const int wait_ms = timeout ? int(std::min<long long>(timeout->count(), INT_MAX)) : -1;
    if (::poll(waits, 2, wait_ms) <= 0) {
        return {};
    }
    // A hang-up or error counts as ready too, as a read would not block then.
    return {(waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0,
            (waits[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0};
}

}  // namespace platform
