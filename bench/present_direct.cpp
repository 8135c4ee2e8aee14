// What a slide shown again would cost if the X server read the kept slide straight from shared
// memory of ours, against what the program does (copy the slide into the window's shared image,
// then have the server put that part on screen). One turn a second, as in a rotation, taking
// turns between the two ways; CPU of this process and of the X server apart.
// Usage (bench/present_direct.sh runs it on Xvfb): present_direct X_SERVER_PID [turns]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
constexpr int kViewLeft = 20, kViewTop = 45, kViewWidth = 1880, kViewHeight = 990;

double OwnCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double ServerCpuMs(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/schedstat");
    double nanoseconds = 0;
    stat >> nanoseconds;
    return nanoseconds / 1e6;
}

// An image in a System V segment that the server has attached.
XImage* SharedImage(Display* display, int width, int height, XShmSegmentInfo& segment) {
    XImage* image = XShmCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 24,
                                    ZPixmap, nullptr, &segment, unsigned(width), unsigned(height));
    if (image == nullptr) {
        std::fprintf(stderr, "no shared images on this display\n");
        std::exit(1);
    }
    const std::size_t bytes = std::size_t(image->bytes_per_line) * std::size_t(height);
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = True;
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    std::memset(image->data, 0x40, bytes);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: present_direct X_SERVER_PID [turns]\n");
        return 2;
    }
    const std::string server = argv[1];
    const int turns = argc > 2 ? std::atoi(argv[2]) : 32;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "no X server with shared images\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                              kScreenWidth, kScreenHeight, 0, 0, 0);
    XMapWindow(display, window);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XShmSegmentInfo frame_segment{};
    XImage* frame = SharedImage(display, kScreenWidth, kScreenHeight, frame_segment);
    XShmSegmentInfo slide_segments[8]{};
    XImage* slides[8];
    for (int i = 0; i < 8; ++i) {
        slides[i] = SharedImage(display, kViewWidth, kViewHeight, slide_segments[i]);
    }
    XShmPutImage(display, window, gc, frame, 0, 0, 0, 0, kScreenWidth, kScreenHeight, False);
    XSync(display, False);
    double own[2] = {0, 0}, server_cpu[2] = {0, 0};
    for (int turn = 0; turn < turns; ++turn) {
        sleep(1);
        const int way = turn % 2;
        XImage* slide = slides[turn % 8];
        const double own_before = OwnCpuMs(), server_before = ServerCpuMs(server);
        if (way == 0) {
            for (int y = 0; y < kViewHeight; ++y) {
                std::memcpy(frame->data +
                                std::size_t(y + kViewTop) * std::size_t(frame->bytes_per_line) +
                                std::size_t(kViewLeft) * 4,
                            slide->data + std::size_t(y) * std::size_t(slide->bytes_per_line),
                            std::size_t(kViewWidth) * 4);
            }
            XShmPutImage(display, window, gc, frame, kViewLeft, kViewTop, kViewLeft, kViewTop,
                         kViewWidth, kViewHeight, False);
        } else {
            XShmPutImage(display, window, gc, slide, 0, 0, kViewLeft, kViewTop, kViewWidth,
                         kViewHeight, False);
        }
        XSync(display, False);
        own[way] += OwnCpuMs() - own_before;
        server_cpu[way] += ServerCpuMs(server) - server_before;
    }
    const double each = double(turns / 2);
    std::printf("copied into the window's image, then put: %.2f ms here, %.2f ms in the X server\n",
                own[0] / each, server_cpu[0] / each);
    std::printf(
        "put straight from the kept slide's segment: %.2f ms here, %.2f ms in the X server\n",
        own[1] / each, server_cpu[1] / each);
    XCloseDisplay(display);
    return 0;
}
