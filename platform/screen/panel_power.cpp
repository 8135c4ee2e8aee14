#include "platform/screen/panel_power.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/system/log.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* kCecDevice = "/dev/cec0";
// How long a TV out of CEC standby, and a monitor out of DPMS power saving, take to show a
// picture (and play HDMI sound) again.
constexpr Millis kCecWakingMillis = 3000;
constexpr Millis kDpmsWakingMillis = 1000;

Display* XDisplayOf(void* display) {
    return static_cast<Display*>(display);
}

// Sets whether the X screen saver blanks the screen (rather than drawing a pattern), keeping
// its times; returns the setting it had.
int SetBlanking(Display* display, int blanking) {
    int timeout = 0;
    int interval = 0;
    int before = 0;
    int exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &before, &exposures);
    XSetScreenSaver(display, timeout, interval, blanking, exposures);
    return before;
}

}  // namespace

DisplayPanelPower::DisplayPanelPower() = default;

void DisplayPanelPower::ConnectOnce() {
    if (tried_to_connect_) {
        return;
    }
    tried_to_connect_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
        return;
    }
    // A connection of our own: SDL's is not ours to use.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    x_display_ = display;
    int event_base = 0;
    int error_base = 0;
    dpms_ = DPMSQueryExtension(display, &event_base, &error_base) && DPMSCapable(display);
}

DisplayPanelPower::~DisplayPanelPower() {
    if (x_display_ != nullptr) {
        XCloseDisplay(XDisplayOf(x_display_));
    }
    ReapCec();
}

void DisplayPanelPower::Sleep() {
    ConnectOnce();
    SendCec("--standby");
    if (x_display_ != nullptr) {
        Display* display = XDisplayOf(x_display_);
        // SDL keeps resetting the X screen saver while it may not run, and a reset turns the
        // monitor back on.
        SDL_EnableScreenSaver();
        if (dpms_) {
            DPMSEnable(display);
            DPMSForceLevel(display, DPMSModeOff);
        }
        // The screen saver, blanking, as well: it darkens a screen without DPMS (and any
        // screen in the moment before DPMS acts).
        saved_blanking_ = SetBlanking(display, PreferBlanking);
        XForceScreenSaver(display, ScreenSaverActive);
        XFlush(display);
    } else if (::access(kCecDevice, F_OK) != 0 && !told_no_power_control_) {
        told_no_power_control_ = true;
        LogLine(
            "the screen cannot be put to sleep: no HDMI-CEC device, and no X server to "
            "blank it through");
    }
}

Millis DisplayPanelPower::WakingTime() const {
    if (::access(kCecDevice, F_OK) == 0) {
        return kCecWakingMillis;
    }
    return dpms_ ? kDpmsWakingMillis : 0;
}

void DisplayPanelPower::Wake() {
    ConnectOnce();
    SendCec("--image-view-on");
    if (x_display_ != nullptr) {
        Display* display = XDisplayOf(x_display_);
        XForceScreenSaver(display, ScreenSaverReset);
        SetBlanking(display, saved_blanking_);
        if (dpms_) {
            DPMSForceLevel(display, DPMSModeOn);
            // Awake, the display never blanks, as the kiosk's X server was started.
            DPMSDisable(display);
        }
        XFlush(display);
        SDL_DisableScreenSaver();
    }
}

void DisplayPanelPower::SendCec(const char* message) {
    ReapCec();
    if (::access(kCecDevice, F_OK) != 0) {
        return;
    }
    // As a playback device, to the TV (logical address 0).
    const char* arguments[] = {"cec-ctl", "-d", kCecDevice, "--playback",
                               "--to",    "0",  message,    nullptr};
    pid_t child = 0;
    const int error = ::posix_spawnp(&child, "cec-ctl", nullptr, nullptr,
                                     const_cast<char* const*>(arguments), environ);
    if (error == 0) {
        cec_children_.push_back(child);
    } else if (!told_no_power_control_) {
        told_no_power_control_ = true;
        LogLine("HDMI-CEC: cannot run cec-ctl (install v4l-utils)");
    }
}

void DisplayPanelPower::ReapCec() {
    // cec-ctl ends within a second or two; collect it without waiting.
    std::erase_if(cec_children_,
                  [](pid_t child) { return ::waitpid(child, nullptr, WNOHANG) != 0; });
}

}  // namespace platform
