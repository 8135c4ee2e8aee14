#pragma once

#include <cstdint>
#include <optional>

#include "platform/screen/window_system.h"

namespace monitoring {

// A window system that passes everything on to the real one and notes, for the health
// figures, each frame put on screen and each time the event loop woke up.
class ObservedWindowSystem final : public platform::WindowSystem {
  public:
    ObservedWindowSystem(platform::WindowSystem& inner, const platform::Clock& clock)
        : inner_(inner), clock_(clock) {}

    std::uint64_t FramesPresented() const { return frames_; }
    // Times of the clock given to the constructor; none before the first.
    std::optional<platform::Millis> LastFrameAt() const { return last_frame_at_; }
    std::optional<platform::Millis> LastWakeUpAt() const { return last_wakeup_at_; }

    pixels::Size ScreenSize() override { return inner_.ScreenSize(); }
    platform::WindowId CreateWindow(const platform::WindowOptions& options) override {
        return inner_.CreateWindow(options);
    }
    void DestroyWindow(platform::WindowId window) override { inner_.DestroyWindow(window); }
    void ShowWindow(platform::WindowId window, bool fill_screen) override {
        inner_.ShowWindow(window, fill_screen);
    }
    void FillScreen(platform::WindowId window) override { inner_.FillScreen(window); }
    platform::ScreenState DescribeScreen() override { return inner_.DescribeScreen(); }
    // The same, for the health figures, which only look.
    platform::ScreenState Screen() const { return inner_.DescribeScreen(); }
    pixels::Size ClientSize(platform::WindowId window) override {
        return inner_.ClientSize(window);
    }
    DrawingBuffer BufferToDraw(platform::WindowId window, pixels::Size size) override {
        return inner_.BufferToDraw(window, size);
    }
    void Present(platform::WindowId window, const pixels::Rect& changed) override;
    std::optional<platform::WindowEvent> WaitEvent(
        std::optional<platform::Millis> deadline) override;
    void Wake() override { inner_.Wake(); }

  private:
    platform::WindowSystem& inner_;
    const platform::Clock& clock_;
    std::uint64_t frames_ = 0;
    std::optional<platform::Millis> last_frame_at_;
    std::optional<platform::Millis> last_wakeup_at_;
};

}  // namespace monitoring
