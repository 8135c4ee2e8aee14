#pragma once

#include "pixels/geometry.h"
#include "platform/screen/window_system.h"

struct _XDisplay;
union _XEvent;

namespace platform {

// The X screen as the X server has it now, and word of its changes of size (RandR: a TV
// replaced, a mode set, the screen turned). SDL keeps the size it found when it started.
class XScreen {
  public:
    // Asks the server for RandR's notices of screen changes on the root window; without RandR
    // none come.
    explicit XScreen(_XDisplay* display);

    // True when the X event tells that the screen changed.
    bool IsChange(const _XEvent& event) const;
    // The primary monitor's size now (the root window's with no monitor lit): a round trip to
    // the server.
    pixels::Size Size() const;
    // The primary monitor (the first lit one without a primary): its output's name and size;
    // not lit when no output shows a picture (the TV off or unplugged). A round trip.
    ScreenState Describe() const;

  private:
    _XDisplay* display_;
    int event_base_ = -1;
};

// The X screen's whole size (the root window's): every output's picture lies within it.
pixels::Size RootWindowSize(_XDisplay* display);

}  // namespace platform
