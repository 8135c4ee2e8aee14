#pragma once

#include <string>
#include <vector>

#include "pixels/geometry.h"

struct _XDisplay;

namespace platform {

// How a picture is turned on its output, as RandR turns it.
enum class Turn { Normal, Left, Inverted, Right };

// One output of the X server (a connector: HDMI-1, DP-2) as RandR sees it now.
struct OutputState {
    std::string name;
    // Something is plugged in and answers (a TV that is on, for most TVs).
    bool connected = false;
    // The output shows a picture: it drives a CRTC.
    bool lit = false;
    std::string mode;  // the mode it shows when lit
    Turn turn = Turn::Normal;
    // The modes it offers (names as xrandr lists them), the preferred one first when there is
    // one; `preferred` is empty when the TV prefers none.
    std::vector<std::string> modes;
    std::string preferred;
};

// The outputs of an X server, set through RandR: a connection of its own, with word of every
// change of an output, a CRTC or the screen's size.
class XOutputs {
  public:
    // Opens the X server named by `display` (DISPLAY). Throws std::runtime_error when it cannot
    // be opened or has no RandR 1.3.
    explicit XOutputs(const std::string& display);
    ~XOutputs();
    XOutputs(const XOutputs&) = delete;
    XOutputs& operator=(const XOutputs&) = delete;

    // Readable when the server sent something. Xlib may already have read it into its queue
    // during a round trip (Read, Light): ask QueuedChanges before waiting on it.
    int EventFd() const;
    // True when Xlib holds events already read from the server: TakeChanges takes them
    // without any wait.
    bool QueuedChanges();
    // Reads what the server sent; true when an output, a CRTC or the screen changed.
    bool TakeChanges();
    // The outputs now. With `probe` the server asks the hardware again (slow, for the start);
    // without, it tells what it knows, which every hot-plug updates.
    std::vector<OutputState> Read(bool probe);
    pixels::Size ScreenSize();
    // Shows `mode` on `output`, turned, at the top left corner, the screen resized to hold it
    // and whatever other outputs show. Throws std::runtime_error saying why it cannot.
    void Light(const std::string& output, const std::string& mode, Turn turn);

  private:
    bool TurnWholeScreen(unsigned short rotation);

    _XDisplay* display_ = nullptr;
    int event_base_ = 0;
};

}  // namespace platform
