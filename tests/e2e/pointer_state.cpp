// Prints "hidden" when the X pointer's image is fully transparent where it stands now, else
// "shown": the end-to-end tests ask it whether the program hid the pointer over its window.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "pointer_state: no display\n");
        return 2;
    }
    int event_base = 0, error_base = 0;
    if (!XFixesQueryExtension(display, &event_base, &error_base)) {
        std::fprintf(stderr, "pointer_state: no XFIXES extension\n");
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    bool visible = false;
    if (image != nullptr) {
        for (int i = 0; i < image->width * image->height; ++i) {
            visible = visible || (image->pixels[i] >> 24) != 0;  // alpha
        }
        XFree(image);
    }
    std::puts(visible ? "shown" : "hidden");
    XCloseDisplay(display);
    return 0;
}
