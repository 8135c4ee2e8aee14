#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/clock.h"

namespace toolkit {

class EventLoop;

// A timer of the window: created enabled with an interval of 1000 ms. It runs while it is
// enabled, has a non-zero interval and has a tick handler. Setting Enabled or Interval to the
// value it holds does nothing (the phase is kept); any change, and attaching the handler,
// starts a fresh full interval. Ticks are dispatched by a running event loop, at most one
// pending per timer.
class Timer {
  public:
    explicit Timer(EventLoop& loop);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Milliseconds, taken as an unsigned 32-bit count.
    std::uint32_t Interval() const { return interval_; }
    void SetInterval(std::uint32_t interval);
    void SetOnTimer(std::function<void()> handler);

    // When the next tick is due, on the loop's clock; none while the timer does not run.
    std::optional<platform::Millis> Due() const { return due_; }

  private:
    friend class EventLoop;
    void Restart();
    // Called by the loop: the handler runs and the next tick is scheduled in phase.
    void Tick(platform::Millis now);

    EventLoop& loop_;
    bool enabled_ = true;
    std::uint32_t interval_ = 1000;
    std::function<void()> on_timer_;
    std::optional<platform::Millis> due_;
};

}  // namespace toolkit
