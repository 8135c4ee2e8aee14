#pragma once

#include <atomic>
#include <functional>

namespace toolkit {

class EventLoop;

// Word from another thread that something is ready for the UI thread. Raise() may be called
// from any thread; the handler runs on the UI thread, dispatched by a running event loop as a
// timer's tick is (an error it throws goes to the loop's error handler). Raises that come
// before the handler ran are handled once.
class ThreadSignal {
  public:
    explicit ThreadSignal(EventLoop& loop);
    ~ThreadSignal();
    ThreadSignal(const ThreadSignal&) = delete;
    ThreadSignal& operator=(const ThreadSignal&) = delete;

    void SetOnRaised(std::function<void()> handler) { on_raised_ = std::move(handler); }
    // Any thread: the loop wakes and runs the handler.
    void Raise();

  private:
    friend class EventLoop;
    // Called by the loop: runs the handler when the signal was raised since the last time.
    void Dispatch();

    EventLoop& loop_;
    std::function<void()> on_raised_;
    std::atomic<bool> raised_{false};
};

}  // namespace toolkit
