// Counts the changes a person would see on an X screen: the X server's DAMAGE reports on the
// root window say that something was drawn; once the drawing has been quiet for a moment, a
// checksum of a sample of the screen (one row and one column through its middle, and two
// rows and columns at a third) tells whether the picture differs from the last one counted.
// A program that redraws the same picture is not counted again, nor one that shows only the
// top of a slide for a moment before the rest (the sample is taken once the drawing settled).
// Prints the count when it ends (SIGTERM or SIGINT), and with -v each change as it is seen.
// Usage: screen_changes [-v]   (DISPLAY names the screen)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

volatile sig_atomic_t stopping = 0;
void Stop(int) {
    stopping = 1;
}

// How long the drawing must have been quiet before the screen is sampled.
constexpr int kSettleMillis = 40;

std::uint64_t Mix(std::uint64_t hash, unsigned long pixel) {
    return (hash ^ (pixel & 0xFFFFFF)) * 1099511628211ULL;
}

std::uint64_t Sample(Display* display, Window root, int width, int height) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (int y : {height / 3, height / 2, 2 * height / 3}) {
        if (XImage* row = XGetImage(display, root, 0, y, unsigned(width), 1, AllPlanes, ZPixmap)) {
            for (int x = 0; x < width; x += 2) {
                hash = Mix(hash, XGetPixel(row, x, 0));
            }
            XDestroyImage(row);
        }
    }
    for (int x : {width / 3, width / 2, 2 * width / 3}) {
        if (XImage* column =
                XGetImage(display, root, x, 0, 1, unsigned(height), AllPlanes, ZPixmap)) {
            for (int y = 0; y < height; y += 2) {
                hash = Mix(hash, XGetPixel(column, 0, y));
            }
            XDestroyImage(column);
        }
    }
    return hash;
}

}  // namespace

int main(int argc, char** argv) {
    const bool verbose = argc > 1 && std::strcmp(argv[1], "-v") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_changes: no X display\n");
        return 1;
    }
    int damage_event = 0, damage_error = 0;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
        std::fprintf(stderr, "screen_changes: the X server has no DAMAGE extension\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    const Damage damage = XDamageCreate(display, root, XDamageReportNonEmpty);
    XSync(display, False);
    signal(SIGTERM, Stop);
    signal(SIGINT, Stop);

    std::uint64_t last = Sample(display, root, width, height);
    long changes = 0;
    bool drawn = false;
    while (!stopping) {
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        const int ready = XPending(display) > 0 ? 1 : poll(&wait, 1, drawn ? kSettleMillis : 200);
        if (ready > 0) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == damage_event + XDamageNotify) {
                    // Taken away at once, so that the next drawing is reported again.
                    XDamageSubtract(display, damage, None, None);
                    drawn = true;
                }
            }
            continue;  // sampled once the drawing has been quiet for kSettleMillis
        }
        if (!drawn) {
            continue;
        }
        drawn = false;
        const std::uint64_t now = Sample(display, root, width, height);
        if (now != last) {
            last = now;
            ++changes;
            if (verbose) {
                timespec now_time{};
                clock_gettime(CLOCK_MONOTONIC, &now_time);
                std::printf("change %ld at %lld.%03ld s\n", changes, (long long)now_time.tv_sec,
                            now_time.tv_nsec / 1000000);
                std::fflush(stdout);
            }
        }
    }
    std::printf("%ld\n", changes);
    XCloseDisplay(display);
    return 0;
}
