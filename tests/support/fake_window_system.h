#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/window_system.h"
#include "platform/sound/sound_output.h"
#include "platform/system/clock.h"

namespace testing_support {

// A window system on virtual time. Waiting moves the clock to the deadline; actions scheduled
// with At() run when the clock reaches them, inside the program's wait, as outside events do.
// Work of other threads takes no virtual time: `settle`, when set, runs before each wait and
// blocks until that work is done; a Wake() it brought ends the wait at once.
class FakeWindowSystem final : public platform::WindowSystem {
  public:
    struct Window {
        platform::WindowOptions options;
        bool visible = false;
        bool fill_screen = false;
        bool destroyed = false;
        std::optional<platform::Millis> shown_at;
        pixels::Bitmap frame;  // what reached the screen
        pixels::Bitmap drawn;  // the buffer the program draws into
        int presents = 0;
        pixels::Rect last_changed;  // what the last Present said had changed
    };

    FakeWindowSystem(platform::ManualClock& clock, pixels::Size screen)
        : clock_(clock), screen(screen) {}

    void At(platform::Millis when, std::function<void()> action);
    void Post(platform::WindowEvent event) { queue_.push_back(event); }
    // Ends the program at that time.
    void QuitAt(platform::Millis when);
    // Makes the program's wait return at that time, with an event of no window.
    void WakeAt(platform::Millis when);
    // A key press in the newest open window.
    void PressKey(platform::Key key);
    // The newest window that is on screen and not destroyed, 0 when none.
    platform::WindowId TopWindow() const;
    const Window& Get(platform::WindowId id) const { return windows_.at(id); }
    const std::vector<platform::WindowId>& Created() const { return created_; }

    pixels::Size ScreenSize() override { return screen; }
    platform::WindowId CreateWindow(const platform::WindowOptions& options) override;
    void DestroyWindow(platform::WindowId window) override;
    void ShowWindow(platform::WindowId window, bool fill_screen) override;
    // A window that fills the screen has the screen's size already: it is told so.
    void FillScreen(platform::WindowId window) override {
        Post({platform::EventKind::Resized, window, platform::Key::Other, {}});
    }
    // The screen takes another size (a TV replaced, a mode set), as RandR tells it.
    void ChangeScreen(pixels::Size size) {
        screen = size;
        Post({platform::EventKind::ScreenChanged, 0, platform::Key::Other, {}});
    }
    pixels::Size ClientSize(platform::WindowId window) override;
    DrawingBuffer BufferToDraw(platform::WindowId window, pixels::Size size) override;
    // Copies the changed part of what was drawn into the window's frame, as a screen keeps
    // the rest.
    void Present(platform::WindowId window, const pixels::Rect& changed) override;
    std::optional<platform::WindowEvent> WaitEvent(
        std::optional<platform::Millis> deadline) override;
    void Wake() override;
    std::function<void()> settle;

  private:
    bool TakeWake();

    platform::ManualClock& clock_;
    std::multimap<platform::Millis, std::function<void()>> actions_;
    std::vector<platform::WindowEvent> queue_;
    std::map<platform::WindowId, Window> windows_;
    std::vector<platform::WindowId> created_;
    platform::WindowId next_id_ = 1;
    std::mutex wake_mutex_;
    bool woken_ = false;

  public:
    pixels::Size screen;
};

// Records what it is asked to play; each sound lasts `length` ms of virtual time (or the
// length given for its name). Without a device (`device_up` false) nothing is heard.
class FakeSoundOutput final : public platform::SoundOutput {
  public:
    explicit FakeSoundOutput(platform::ManualClock& clock) : clock_(clock) {}
    platform::SoundStart Start(const std::string& name) override {
        played.emplace_back(name, clock_.Now());
        if (!device_up) {
            return {};
        }
        auto it = lengths.find(name);
        return {platform::SoundStart::Outcome::Playing, it == lengths.end() ? length : it->second};
    }
    void Finish() override { finished.push_back(clock_.Now()); }
    void Cut() override { cut.push_back(clock_.Now()); }

    std::vector<std::pair<std::string, platform::Millis>> played;
    std::vector<platform::Millis> finished;
    std::vector<platform::Millis> cut;
    std::map<std::string, platform::Millis> lengths;
    platform::Millis length = 500;
    bool device_up = true;

  private:
    platform::ManualClock& clock_;
};

}  // namespace testing_support
