#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pixels/bitmap.h"
#include "pixels/geometry.h"
#include "platform/system/clock.h"

namespace platform {

using WindowId = std::uint32_t;

// ScreenChanged: the primary screen has another size now (for no window in particular).
enum class EventKind {
    Quit,
    CloseRequested,
    Exposed,
    Resized,
    KeyDown,
    MouseDown,
    MouseUp,
    ScreenChanged
};
enum class Key { Other, Enter, Space, Escape };

struct WindowEvent {
    EventKind kind = EventKind::Exposed;
    WindowId window = 0;
    Key key = Key::Other;
    pixels::Point position;  // in the window's client area, for mouse events
};

// The primary screen as the display server has it: lit (an output connected and showing a
// picture), the output's name ("HDMI-1"; empty where the system does not tell), its size.
struct ScreenState {
    bool lit = true;
    std::string name;
    pixels::Size size;
    bool operator==(const ScreenState&) const = default;
};

struct WindowOptions {
    std::string title;
    pixels::Rect bounds;
    bool borderless = false;
    bool stay_on_top = false;
    // No mouse pointer over this window (the display); a window that needs a click (a message
    // box) leaves it shown.
    bool hide_pointer = false;
};

// The window system behind the toolkit: windows that show a bitmap, and the one wait for
// events. The program uses the SDL implementation; tests use a fake on virtual time.
class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // The primary screen's size in pixels, read anew at every call.
    virtual pixels::Size ScreenSize() = 0;
    // What the primary screen is now; by default lit, unnamed, ScreenSize().
    virtual ScreenState DescribeScreen() { return {true, {}, ScreenSize()}; }
    // Creates a hidden window. Throws std::runtime_error when the window system refuses.
    virtual WindowId CreateWindow(const WindowOptions& options) = 0;
    virtual void DestroyWindow(WindowId window) = 0;
    // Puts the window on screen; with fill_screen it covers the whole primary screen.
    virtual void ShowWindow(WindowId window, bool fill_screen) = 0;
    // Puts a window that covered the screen over the whole screen as it is now (after
    // ScreenChanged).
    virtual void FillScreen(WindowId window) = 0;
    virtual pixels::Size ClientSize(WindowId window) = 0;
    // Where to draw the window's next frame, `size` big: the window's own pixels where the
    // system keeps them in this format (nothing is copied at Present then), else a buffer of
    // the system's. It holds what was drawn before, unless `fresh` says it is new (after a
    // resize, say): then all of it must be drawn. Valid until the next call for the window.
    struct DrawingBuffer {
        pixels::PixelView pixels;
        bool fresh = false;
    };
    virtual DrawingBuffer BufferToDraw(WindowId window, pixels::Size size) = 0;
    // Puts what was drawn into the window's buffer on screen: only `changed`, the part that
    // differs from what was presented last, need be.
    virtual void Present(WindowId window, const pixels::Rect& changed) = 0;
    // Blocks until an event arrives (returned) or the deadline, a time of the clock that the
    // system was made with, has passed (nullopt). No deadline waits for the next event.
    virtual std::optional<WindowEvent> WaitEvent(std::optional<Millis> deadline) = 0;
    // Ends the WaitEvent that runs now, or else the next one, early (nullopt). The one call
    // that any thread may make.
    virtual void Wake() = 0;
};

}  // namespace platform
