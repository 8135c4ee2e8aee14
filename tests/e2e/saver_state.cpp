// Prints "on" while the X screen saver is active (the screen blanked), else "off": the
// end-to-end tests ask it whether the program put the screen to sleep.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "saver_state: no display\n");
        return 2;
    }
    int event_base = 0, error_base = 0;
    if (!XScreenSaverQueryExtension(display, &event_base, &error_base)) {
        std::fprintf(stderr, "saver_state: no MIT-SCREEN-SAVER extension\n");
        return 2;
    }
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
    std::puts(info->state == ScreenSaverOn ? "on" : "off");
    XFree(info);
    XCloseDisplay(display);
    return 0;
}
