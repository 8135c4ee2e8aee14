#pragma once

#include <cstdint>

namespace platform {

// Milliseconds on a monotonic scale with an arbitrary origin.
using Millis = std::int64_t;

// The one source of time of the program: everything that waits or reads the time asks a Clock.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual Millis Now() const = 0;
};

class SteadyClock final : public Clock {
  public:
    Millis Now() const override;
};

// Virtual time for tests: moves only when told to.
class ManualClock final : public Clock {
  public:
    Millis Now() const override { return now_; }
    void Advance(Millis by) { now_ += by; }
    void Set(Millis to) { now_ = to; }

  private:
    Millis now_ = 0;
};

}  // namespace platform
