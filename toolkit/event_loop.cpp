/*
 * Drives timers, raised signals and window events, blocking in the window system whenever no work
 * is left. Each round of Run dispatches due timers, then signals, then runs the idle handler, and
 * waits until an event, the next tick or the next watchdog ping. WaitWithoutTicks is a second,
 * smaller loop that leaves timers and signals alone until its deadline. Handlers may start nested
 * loops or add and remove timers and signals, so the dispatch methods work on copies of the lists
 * and test for the end between handlers.
 */
#include "toolkit/event_loop.h"

#include <algorithm>
#include <exception>

namespace toolkit {

EventLoop::EventLoop(const platform::Clock& clock, platform::WindowSystem& windows,
                     platform::ServiceStatus* status)
    : clock_(clock), windows_(windows), status_(status) {
    // next_alive_ is set only when there is a status with an interval, which is why SayAlive can
    // use status_ without testing it. Starting at the present time makes the first ping due at
    // once.
    if (status_ != nullptr && status_->AliveInterval()) {
        next_alive_ = clock_.Now();
    }
}

std::optional<platform::Millis> EventLoop::WakeBy(std::optional<platform::Millis> deadline) const {
    if (next_alive_ && (!deadline || *next_alive_ < *deadline)) {
        return next_alive_;
    }
    return deadline;
}

void EventLoop::SayAlive() {
    const platform::Millis now = clock_.Now();
    if (next_alive_ && now >= *next_alive_) {
        status_->Alive();
        // Counted from now, not from the missed time, so a late ping is not followed by a burst:
        // due at 100 with interval 10 but sent at 137, the next is due at 147.
        next_alive_ = now + *status_->AliveInterval();
    }
}

void EventLoop::Unregister(Timer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void EventLoop::Unregister(ThreadSignal* signal) {
    signals_.erase(std::remove(signals_.begin(), signals_.end(), signal), signals_.end());
}

void EventLoop::Run(const std::function<bool()>& done) {
    // Only the outermost Run publishes its condition, as a pointer to the caller's function; Leave
    // clears it on an exception too, before that function can go away.
    const bool outermost = outer_done_ == nullptr;
    if (outermost) {
        outer_done_ = &done;
    }
    struct Leave {
        const std::function<bool()>*& outer;
        bool outermost;
        ~Leave() {
            if (outermost) {
                outer = nullptr;
            }
        }
    } leave{outer_done_, outermost};
    // In the outermost loop Quitting() calls the same `done`, so it runs often and should be cheap
    // and free of side effects.
    while (!Quitting() && !done()) {
        DispatchDueTimers();
        DispatchRaisedSignals();
        // A handler may just have met the end condition; without this test the loop could sleep
        // with nothing left to wake it.
        if (Quitting() || done()) {
            break;
        }
        Idle();
        if (Quitting() || done()) {
            break;
        }
        SayAlive();
        auto event = windows_.WaitEvent(WakeBy(NextDue()));
        SayAlive();
        if (event) {
            Deliver(*event);
        }
    }
}

void EventLoop::WaitWithoutTicks(platform::Millis deadline) {
    ++waiting_without_ticks_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{waiting_without_ticks_};
    while (!Quitting() && clock_.Now() < deadline) {
        SayAlive();
        auto event = windows_.WaitEvent(WakeBy(deadline));
        SayAlive();
        if (!event) {
            continue;  // the deadline, or the watchdog's next ping
        }
        // Key and mouse events taken here are dropped, not kept for later.
        switch (event->kind) {
            case platform::EventKind::Quit:
            case platform::EventKind::CloseRequested:
            case platform::EventKind::Exposed:
            case platform::EventKind::Resized:
            case platform::EventKind::ScreenChanged:
                Deliver(*event);
                Idle();
                break;
            default:
                break;  // input waits for no one while we are busy
        }
    }
}

void EventLoop::DispatchDueTimers() {
    // One reading of the clock serves the whole round, so a timer that falls due meanwhile waits
    // for the next round and cannot hold up signals and events.
    const platform::Millis now = clock_.Now();
    std::vector<Timer*> due;
    for (Timer* timer : timers_) {
        if (timer->due_ && *timer->due_ <= now) {
            due.push_back(timer);
        }
    }
    // Earliest first; timers due at the same time keep their order of registration.
    std::stable_sort(due.begin(), due.end(),
                     [](const Timer* a, const Timer* b) { return *a->due_ < *b->due_; });
    for (Timer* timer : due) {
        if (Quitting()) {
            return;
        }
        // An earlier handler may have stopped, restarted or removed this timer.
        bool still_due = std::find(timers_.begin(), timers_.end(), timer) != timers_.end() &&
                         timer->due_ && *timer->due_ <= now;
        if (!still_due) {
            continue;
        }
        RunHandler([&] { timer->Tick(clock_.Now()); });
    }
}

void EventLoop::DispatchRaisedSignals() {
    const std::vector<ThreadSignal*> signals = signals_;
    for (ThreadSignal* signal : signals) {
        // An earlier handler may have removed this one.
        if (Quitting()) {
            return;
        }
        if (std::find(signals_.begin(), signals_.end(), signal) == signals_.end()) {
            continue;
        }
        RunHandler([&] { signal->Dispatch(); });
    }
}

void EventLoop::RunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        if (on_error_) {
            on_error_(error);
        }
    }
}

std::optional<platform::Millis> EventLoop::NextDue() const {
    std::optional<platform::Millis> next;
    for (const Timer* timer : timers_) {
        if (timer->due_ && (!next || *timer->due_ < *next)) {
            next = timer->due_;
        }
    }
    return next;
}

void EventLoop::Deliver(const platform::WindowEvent& event) {
    if (on_event_) {
        RunHandler([&] { on_event_(event); });
    }
}

void EventLoop::Idle() {
    if (on_idle_) {
        RunHandler(on_idle_);
    }
}

}  // namespace toolkit
