/*
 * Works out when the next tick is due; the event loop calls Tick to run the handler. Reschedule
 * sets due_ only for an enabled timer with a non-zero interval and a handler, so Tick and Resume
 * can rely on all three. Pause moves due_ to paused_due_ and Resume moves it back; any Reschedule
 * between them ends the pause.
 */
#include "toolkit/timer.h"

#include "toolkit/event_loop.h"

namespace toolkit {

Timer::Timer(EventLoop& loop) : loop_(loop) {
    loop_.Register(this);
}

Timer::~Timer() {
    loop_.Unregister(this);
}

void Timer::Start() {
    if (!enabled_) {
        enabled_ = true;
        Reschedule();
    }
}

void Timer::Stop() {
    if (enabled_) {
        enabled_ = false;
        Reschedule();
    }
}

void Timer::Pause() {
    if (due_) {
        paused_due_ = due_;
        due_.reset();
    }
}

void Timer::Resume() {
    if (!paused_due_) {
        return;
    }
    platform::Millis next = *paused_due_;
    paused_due_.reset();
    const platform::Millis now = loop_.Now();
    if (next < now) {
        // Rounded up to whole intervals: due at 1000 with interval 100, resuming at 1250 gives
        // 1300, and at 1200 gives 1200 itself.
        next += (now - next + interval_ - 1) / interval_ * interval_;
    }
    due_ = next;
}

void Timer::Restart() {
    enabled_ = true;
    Reschedule();
}

void Timer::SetInterval(std::uint32_t interval) {
    if (interval != interval_) {
        interval_ = interval;
        Reschedule();
    }
}

void Timer::SetOnTimer(std::function<void()> handler) {
    on_timer_ = std::move(handler);
    Reschedule();
}

void Timer::Reschedule() {
    due_.reset();
    paused_due_.reset();
    if (enabled_ && interval_ != 0 && on_timer_) {
        due_ = loop_.Now() + platform::Millis(interval_);
    }
}

void Timer::Tick(platform::Millis now) {
    // The next tick keeps the phase; ticks that fell due while the thread was busy collapse
    // into this one.
    platform::Millis next = *due_ + interval_;
    if (next <= now) {
        // Always later than now: due at 1000 with interval 100, a tick at 1350 makes the next
        // 1400, and one at 1400 makes it 1500.
        next += (now - next) / interval_ * interval_ + interval_;
    }
    due_ = next;
    if (single_shot_) {
        // Stopped before the handler runs, so a Start or Restart inside the handler holds.
        Stop();
    }
    auto handler = on_timer_;  // the handler may replace itself
    handler();
}

}  // namespace toolkit
