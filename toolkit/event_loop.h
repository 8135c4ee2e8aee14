#pragma once

#include <functional>
#include <vector>

#include "platform/screen/window_system.h"
#include "platform/system/service_status.h"
#include "toolkit/thread_signal.h"
#include "toolkit/timer.h"

namespace toolkit {

// The one place that dispatches timer ticks, signals from other threads and window events. It
// sleeps in the window system's wait until the next tick is due or an event comes; it never spins.
// A modal box runs it again, nested, so ticks go on while the box is open.
class EventLoop {
  public:
    // With a status, the loop pings the service manager's watchdog at the interval it asks for,
    // from every wait, the waits without ticks included: a loop stuck in a handler pings not.
    EventLoop(const platform::Clock& clock, platform::WindowSystem& windows,
              platform::ServiceStatus* status = nullptr);

    platform::Millis Now() const { return clock_.Now(); }
    const platform::Clock& Clock() const { return clock_; }

    // Everything that escapes a tick handler or an event handler goes here.
    void SetOnError(std::function<void(const std::exception&)> handler) {
        on_error_ = std::move(handler);
    }
    // Window events, one at a time.
    void SetOnEvent(std::function<void(const platform::WindowEvent&)> handler) {
        on_event_ = std::move(handler);
    }
    // Runs before each wait: draws what has changed.
    void SetOnIdle(std::function<void()> handler) { on_idle_ = std::move(handler); }
    // Runs the idle handler now (tests and benchmarks draw without waiting).
    void Idle();

    // Dispatches until `done` returns true or Quit() was called. A nested loop (a modal box)
    // also ends when the outermost loop's `done` returns true.
    void Run(const std::function<bool()>& done);
    // Ends every running loop, nested ones included; the program is ending.
    void Quit() { quitting_ = true; }
    // True once Quit() was called or the outermost loop is done: every loop and wait ends.
    bool Quitting() const { return quitting_ || (outer_done_ != nullptr && (*outer_done_)()); }

    // Blocks until the deadline without dispatching ticks, answering the window system
    // meanwhile (redraws, a request to close). Returns early when the program is ending.
    void WaitWithoutTicks(platform::Millis deadline);
    // True while a WaitWithoutTicks runs: nothing may open a nested loop then, as that would
    // run ticks in the middle of the wait.
    bool WaitingWithoutTicks() const { return waiting_without_ticks_ > 0; }

  private:
    std::function<void(const std::exception&)> on_error_;
    std::function<void(const platform::WindowEvent&)> on_event_;
    std::function<void()> on_idle_;
    friend class Timer;
    friend class ThreadSignal;
    void Register(Timer* timer) { timers_.push_back(timer); }
    void Unregister(Timer* timer);
    void Register(ThreadSignal* signal) { signals_.push_back(signal); }
    void Unregister(ThreadSignal* signal);
    // Any thread: ends the wait in progress so that a raised signal is dispatched.
    void Wake() { windows_.Wake(); }
    void DispatchDueTimers();
    void DispatchRaisedSignals();
    // Runs a tick's or a signal's handler; what it throws goes to the error handler.
    void RunHandler(const std::function<void()>& handler);
    std::optional<platform::Millis> NextDue() const;
    // The earlier of the deadline and the watchdog's next ping.
    std::optional<platform::Millis> WakeBy(std::optional<platform::Millis> deadline) const;
    void SayAlive();
    void Deliver(const platform::WindowEvent& event);

    const platform::Clock& clock_;
    platform::WindowSystem& windows_;
    platform::ServiceStatus* status_;
    std::optional<platform::Millis> next_alive_;
    std::vector<Timer*> timers_;
    std::vector<ThreadSignal*> signals_;
    bool quitting_ = false;
    const std::function<bool()>* outer_done_ = nullptr;
    int waiting_without_ticks_ = 0;
};

}  // namespace toolkit
