#pragma once

#include <atomic>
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

// Virtual time for tests: moves only when a test advances it. The slide worker reads it from its
// own thread (to time its decodes), hence atomic.
class ManualClock final : public Clock {
  public:
    Millis Now() const override { return now_.load(std::memory_order_relaxed); }
    void Advance(Millis by) { now_.fetch_add(by, std::memory_order_relaxed); }
    void Set(Millis to) { now_.store(to, std::memory_order_relaxed); }

  private:
    std::atomic<Millis> now_{0};
};

}  // namespace platform
