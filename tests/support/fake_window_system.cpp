/*
 * Plays the window system for tests on a clock that moves only when the program waits. Windows are
 * plain records: drawing goes into one bitmap and Present copies the changed part into another,
 * which stands for the screen. WaitEvent drives everything: it hands out queued events, then
 * notices wakes, then runs scheduled actions, and moves the clock only when none of the first two
 * is at hand.
 */
#include "tests/support/fake_window_system.h"

#include <algorithm>
#include <utility>

namespace testing_support {

void FakeWindowSystem::At(platform::Millis when, std::function<void()> action) {
    // A multimap keeps equal keys in insertion order, so actions set for the same time run in the
    // order they were added.
    actions_.emplace(when, std::move(action));
}

void FakeWindowSystem::QuitAt(platform::Millis when) {
    At(when, [this] { Post({platform::EventKind::Quit, 0, platform::Key::Other, {}}); });
}

void FakeWindowSystem::WakeAt(platform::Millis when) {
    At(when, [this] { Post({platform::EventKind::Exposed, 0, platform::Key::Other, {}}); });
}

void FakeWindowSystem::PressKey(platform::Key key) {
    Post({platform::EventKind::KeyDown, TopWindow(), key, {}});
}

platform::WindowId FakeWindowSystem::TopWindow() const {
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
        const Window& window = windows_.at(*it);
        if (window.visible && !window.destroyed) {
            return *it;
        }
    }
    return 0;
}

platform::WindowId FakeWindowSystem::CreateWindow(const platform::WindowOptions& options) {
    // Ids start at 1, which leaves 0 free to mean no window.
    platform::WindowId id = next_id_++;
    windows_[id].options = options;
    created_.push_back(id);
    return id;
}

void FakeWindowSystem::DestroyWindow(platform::WindowId id) {
    // The record stays, so a test can still look at a window after its end; TopWindow skips it.
    windows_[id].destroyed = true;
}

void FakeWindowSystem::ShowWindow(platform::WindowId id, bool fill_screen) {
    Window& window = windows_[id];
    window.visible = true;
    window.fill_screen = fill_screen;
    window.shown_at = clock_.Now();
}

pixels::Size FakeWindowSystem::ClientSize(platform::WindowId id) {
    const Window& window = windows_[id];
    if (window.fill_screen) {
        return screen;
    }
    return {window.options.bounds.width, window.options.bounds.height};
}

FakeWindowSystem::DrawingBuffer FakeWindowSystem::BufferToDraw(platform::WindowId id,
                                                               pixels::Size size) {
    pixels::Bitmap& drawn = windows_[id].drawn;
    bool fresh = false;
    if (drawn.width != size.width || drawn.height != size.height) {
        drawn = pixels::Bitmap(size.width, size.height);
        // Tells the caller that the earlier contents are gone and a partial redraw would not be
        // enough.
        fresh = true;
    }
    return {pixels::PixelView(drawn), fresh};
}

void FakeWindowSystem::Present(platform::WindowId id, const pixels::Rect& changed) {
    Window& window = windows_[id];
    const pixels::Bitmap& drawn = window.drawn;
    pixels::Bitmap& shown = window.frame;
    if (shown.width != drawn.width || shown.height != drawn.height) {
        shown = pixels::Bitmap(drawn.width, drawn.height);
    }
    // Clipped to the bitmap so that the row copies below stay inside both buffers.
    const pixels::Rect area = changed.Intersect({0, 0, drawn.width, drawn.height});
    for (int y = area.top; y < area.bottom(); ++y) {
        std::copy_n(drawn.Row(y) + area.left, area.width, shown.Row(y) + area.left);
    }
    ++window.presents;
    window.last_changed = area;
}

std::optional<platform::WindowEvent> FakeWindowSystem::WaitEvent(
    std::optional<platform::Millis> deadline) {
    for (;;) {
        if (!queue_.empty()) {
            platform::WindowEvent event = queue_.front();
            queue_.erase(queue_.begin());
            return event;
        }
        // Must come before the wake check: a Wake() from work that finishes here then ends this
        // wait before any virtual time passes.
        if (settle) {
            settle();
        }
        if (TakeWake()) {
            return std::nullopt;
        }
        // An action due exactly at the deadline still runs before the timeout: with both at 200,
        // the action goes first. Without a deadline the next action qualifies however late it is.
        if (!actions_.empty() && (!deadline || actions_.begin()->first <= *deadline)) {
            auto next = actions_.begin();
            // An action set for a time already past runs now; the clock is not turned back.
            if (next->first > clock_.Now()) {
                clock_.Set(next->first);
            }
            // Taken out of the map before it runs, because the action may itself schedule more or
            // wait again, and must not be found a second time.
            auto action = std::move(next->second);
            actions_.erase(next);
            action();
            // Once the actions of this moment ran, the program looks again at what it waits
            // for: they may have started, paused or resumed a timer.
            if (actions_.empty() || actions_.begin()->first > clock_.Now()) {
                return std::nullopt;
            }
            // Another action is due at this same moment. Going round again returns events the last
            // one posted first, leaving that action for a later call.
            continue;
        }
        if (!deadline) {
            // Nothing can ever happen again: end the program rather than hang the test.
            return platform::WindowEvent{platform::EventKind::Quit, 0, platform::Key::Other, {}};
        }
        if (*deadline > clock_.Now()) {
            clock_.Set(*deadline);
        }
        return std::nullopt;
    }
}

void FakeWindowSystem::Wake() {
    // Wake() may come from another thread, and the flag is the only state the mutex guards.
    // Several calls before the next check count as one.
    std::lock_guard lock(wake_mutex_);
    woken_ = true;
}

bool FakeWindowSystem::TakeWake() {
    std::lock_guard lock(wake_mutex_);
    return std::exchange(woken_, false);
}

}  // namespace testing_support
