#pragma once

#include <cstdint>

namespace platform {

// A moment of the local calendar: what opening hours are written in.
struct LocalTime {
    int weekday = 0;  // 0 Monday … 6 Sunday
    int minute = 0;   // of the day, 0 … 1439
};

// The calendar time, for what outside readers compare with their own clocks (the metrics'
// time stamps) and for opening hours. Intervals and timers use Clock, never this.
class WallClock {
  public:
    virtual ~WallClock() = default;
    // Seconds since 1970-01-01 UTC.
    virtual double UnixSeconds() const = 0;
    // The local time now, by the system's time zone.
    virtual LocalTime Local() const = 0;
};

class SystemWallClock final : public WallClock {
  public:
    double UnixSeconds() const override;
    LocalTime Local() const override;
};

}  // namespace platform
