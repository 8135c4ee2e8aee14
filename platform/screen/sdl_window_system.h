#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "platform/screen/window_system.h"
#include "platform/screen/x_screen.h"

namespace platform {

// Windows through SDL2 (X11 or Wayland). Sleeps in SDL's event wait: no polling.
// SIGTERM, SIGINT and SIGHUP arrive as a Quit event, and so does the loss of the X
// connection (DisplayLost says which).
class SdlWindowSystem final : public WindowSystem {
  public:
    explicit SdlWindowSystem(const Clock& clock);
    ~SdlWindowSystem() override;
    SdlWindowSystem(const SdlWindowSystem&) = delete;
    SdlWindowSystem& operator=(const SdlWindowSystem&) = delete;

    pixels::Size ScreenSize() override;
    ScreenState DescribeScreen() override;
    WindowId CreateWindow(const WindowOptions& options) override;
    void DestroyWindow(WindowId window) override;
    void ShowWindow(WindowId window, bool fill_screen) override;
    void FillScreen(WindowId window) override;
    pixels::Size ClientSize(WindowId window) override;
    DrawingBuffer BufferToDraw(WindowId window, pixels::Size size) override;
    void Present(WindowId window, const pixels::Rect& changed) override;
    std::optional<WindowEvent> WaitEvent(std::optional<Millis> deadline) override;
    void Wake() override;
    // The connection to the X server broke: every wait since returned Quit.
    bool DisplayLost() const;

  private:
    // Throws when SDL chose a driver that shows nothing, unless it was asked for.
    static void RefuseInvisibleDriver(const char* driver);
    // The pointer is hidden while only windows that hide it are on screen.
    void UpdatePointer();

    const Clock& clock_;
    std::map<WindowId, bool> hide_pointer_;
    std::set<WindowId> shown_;
    bool told_cannot_present_ = false;
    // How a window's frames are drawn: straight into its surface where that is in our pixel
    // format (X11), otherwise into a bitmap that is converted into the surface (Wayland).
    struct Drawing {
        bool direct = false;
        // Direct: the surface handed out. Converted: the surface copied into last; another
        // (a new window surface) is copied whole.
        const void* surface = nullptr;
        pixels::Bitmap converted;
    };
    std::map<WindowId, Drawing> drawing_;
    // The event type that Wake() pushes, registered with SDL at start.
    std::uint32_t wake_event_ = 0;
    // Under X, from the first window on: the screen's size and its changes.
    std::optional<XScreen> x_screen_;
    // What was last logged of the screen.
    std::optional<ScreenState> screen_told_;
    // Lines on the screen's state are this far apart at least; one held meanwhile is logged then.
    static constexpr Millis kScreenLineGapMillis = 5000;
    Millis screen_line_due_ = 0;
    bool screen_line_held_ = false;
    void TellScreen();
};

}  // namespace platform
