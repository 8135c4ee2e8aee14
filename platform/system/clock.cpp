/*
 * Reads the standard library's steady clock, cut to whole milliseconds.
 */
#include "platform/system/clock.h"

#include <chrono>

namespace platform {

Millis SteadyClock::Now() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
