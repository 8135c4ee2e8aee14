#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/system/clock.h"

namespace toolkit {

class EventLoop;

// A timer of the window: created stopped, with an interval of 1000 ms; Start says when it runs.
// It ticks while it is started, has a non-zero interval and has a tick handler. Start on a started
// timer and setting the interval it has do nothing: the phase is kept. Stop then Start, Restart,
// another interval, and attaching the handler each begin a fresh full interval. Ticks are
// dispatched by a running event loop, at most one pending per timer, each in phase with the last.
class Timer {
  public:
    explicit Timer(EventLoop& loop);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    bool Enabled() const { return enabled_; }
    // Starts the timer; a started timer goes on in its phase.
    void Start();
    void Stop();
    // A fresh full interval from now, started or not before.
    void Restart();
    // Rests a started timer without losing its phase: no tick comes until Resume, which makes
    // the next tick the first of its phase at or after that moment. For a poll that waits for
    // word of a change: its ticks keep the times they would have had.
    void Pause();
    void Resume();
    bool Paused() const { return paused_due_.has_value(); }
    // A single-shot timer stops itself before its tick's handler runs.
    void SetSingleShot(bool single_shot) { single_shot_ = single_shot; }
    // Milliseconds, taken as an unsigned 32-bit count.
    std::uint32_t Interval() const { return interval_; }
    void SetInterval(std::uint32_t interval);
    void SetOnTimer(std::function<void()> handler);

    // When the next tick is due, on the loop's clock; none while the timer does not run.
    std::optional<platform::Millis> Due() const { return due_; }

  private:
    friend class EventLoop;
    void Reschedule();
    // Called by the loop: the handler runs and the next tick is scheduled in phase.
    void Tick(platform::Millis now);

    EventLoop& loop_;
    bool enabled_ = false;
    bool single_shot_ = false;
    std::uint32_t interval_ = 1000;
    std::function<void()> on_timer_;
    std::optional<platform::Millis> due_;
    std::optional<platform::Millis> paused_due_;  // the tick that a pause held back
};

}  // namespace toolkit
