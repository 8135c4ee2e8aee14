/*
 * Tells how large the picture area of an X display is and which events mean that it may have
 * changed. The constructor subscribes to RandR's screen changes on a connection passed in by the
 * caller; fetched events are then handed to IsChange.
 */
#include "platform/x_screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform {

XScreen::XScreen(_XDisplay* display) : display_(display) {
    int error_base = 0;
    if (XRRQueryExtension(display_, &event_base_, &error_base)) {
        XRRSelectInput(display_, DefaultRootWindow(display_), RRScreenChangeNotifyMask);
    } else {
        // Marks a server without RandR, for which IsChange answers false.
        event_base_ = -1;
    }
}

bool XScreen::IsChange(const _XEvent& event) const {
    return event_base_ >= 0 && event.type == event_base_ + RRScreenChangeNotify;
}

pixels::Size XScreen::Size() const {
    // The primary monitor (the first lit one without a primary), as SDL's first display is;
    // with none lit, the root window.
    const Window root = DefaultRootWindow(display_);
    int count = 0;
    if (XRRMonitorInfo* monitors = XRRGetMonitors(display_, root, True, &count)) {
        pixels::Size size;
        for (int i = 0; i < count; ++i) {
            // The first monitor is taken provisionally, and a later primary one replaces it.
            if (i == 0 || monitors[i].primary) {
                size = {monitors[i].width, monitors[i].height};
            }
        }
        XRRFreeMonitors(monitors);
        if (size.width > 0 && size.height > 0) {
            return size;
        }
    }
    Window parent = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (!XGetGeometry(display_, root, &parent, &x, &y, &width, &height, &border, &depth)) {
        return {};
    }
    return {int(width), int(height)};
}

}  // namespace platform
