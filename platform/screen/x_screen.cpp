#include "platform/screen/x_screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform {

XScreen::XScreen(_XDisplay* display) : display_(display) {
    int error_base = 0;
    if (!XRRQueryExtension(display_, &event_base_, &error_base)) {
        event_base_ = -1;
        return;
    }
    // The notices come to a window of our own: SDL selects RandR's notices on the root window
    // for itself, and a selection there replaces ours. The window goes with the connection.
    const Window notices = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0,
                                         CopyFromParent, InputOnly, CopyFromParent, 0, nullptr);
    XRRSelectInput(display_, notices,
                   RRScreenChangeNotifyMask | RROutputChangeNotifyMask | RRCrtcChangeNotifyMask);
}

bool XScreen::IsChange(const _XEvent& event) const {
    return event_base_ >= 0 && (event.type == event_base_ + RRScreenChangeNotify ||
                                event.type == event_base_ + RRNotify);
}

ScreenState XScreen::Describe() const {
    ScreenState state;
    state.lit = false;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display_, DefaultRootWindow(display_), True, &count);
    if (monitors == nullptr) {
        return state;
    }
    for (int i = 0; i < count; ++i) {
        if (i == 0 || monitors[i].primary) {
            state.lit = true;
            state.size = {monitors[i].width, monitors[i].height};
            char* name =
                monitors[i].name != None ? XGetAtomName(display_, monitors[i].name) : nullptr;
            state.name = name != nullptr ? name : "";
            if (name != nullptr) {
                XFree(name);
            }
        }
    }
    XRRFreeMonitors(monitors);
    return state;
}

pixels::Size XScreen::Size() const {
    // The primary monitor, as SDL's first display is; with none lit, the root window.
    if (const ScreenState state = Describe(); state.lit && state.size.width > 0) {
        return state.size;
    }
    return RootWindowSize(display_);
}

pixels::Size RootWindowSize(_XDisplay* display) {
    Window parent = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (!XGetGeometry(display, DefaultRootWindow(display), &parent, &x, &y, &width, &height,
                      &border, &depth)) {
        return {};
    }
    return {int(width), int(height)};
}

}  // namespace platform
