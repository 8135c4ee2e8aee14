/*
 * Carries a raise from any thread to a handler the event loop runs; the flag is set before the
 * wake-up, so the woken loop finds it.
 */
#include "toolkit/thread_signal.h"

#include "toolkit/event_loop.h"

namespace toolkit {

ThreadSignal::ThreadSignal(EventLoop& loop) : loop_(loop) {
    loop_.Register(this);
}

ThreadSignal::~ThreadSignal() {
    loop_.Unregister(this);
}

void ThreadSignal::Raise() {
    raised_ = true;
    loop_.Wake();
}

void ThreadSignal::Dispatch() {
    // Cleared before the handler runs, so a raise during it is kept for the next dispatch.
    if (raised_.exchange(false) && on_raised_) {
        auto handler = on_raised_;  // the handler may replace itself
        handler();
    }
}

}  // namespace toolkit
