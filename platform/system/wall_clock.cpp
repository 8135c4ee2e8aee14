/*
 * Reads the system's real-time clock, as fractional seconds or as the local weekday and minute.
 */
#include "platform/system/wall_clock.h"

#include <time.h>

namespace platform {

double SystemWallClock::UnixSeconds() const {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Adding 6 modulo 7 moves Sunday from 0 to 6 and Monday from 1 to 0.
LocalTime SystemWallClock::Local() const {
    const time_t now = ::time(nullptr);
    tm local{};
    ::localtime_r(&now, &local);
    // tm_wday counts from Sunday.
    return {(local.tm_wday + 6) % 7, local.tm_hour * 60 + local.tm_min};
}

}  // namespace platform
