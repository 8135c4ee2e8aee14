/*
 * Opens a separate connection to an X server and uses RandR to report what each output is, to tell
 * when that changes and to put a chosen mode on one of them. Reading walks from the server's
 * resources to each output and on to the CRTC that drives it. Setting a mode takes the same path,
 * checks everything first, then changes the CRTC and the screen size under a server grab. Refusals
 * reach the process-wide error handler, which leaves the code in a variable that the setting
 * functions clear beforehand and read after a sync.
 */
#include "platform/screen/x_outputs.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/screen/x_screen.h"

namespace platform {

namespace {

// Xlib reports a refused request to one handler for the whole process; the default one ends
// it. This process has a single connection, used from one thread.
int refused_request = Success;

// Xlib ignores the value returned; returning at all is what keeps the process alive. Errors arrive
// some time after their request, so the noted code counts only once XSync has run. Of several
// refusals the last one stays.
int NoteRefusal(Display* /*display*/, XErrorEvent* error) {
    refused_request = error->error_code;
    return 0;
}

// RandR's replies are allocated by its library and go back through its own free functions, not
// delete. A unique_ptr skips its deleter when it holds null, so a failed request needs no special
// care.
struct FreeResources {
    void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct FreeOutputInfo {
    void operator()(XRROutputInfo* info) const { XRRFreeOutputInfo(info); }
};
struct FreeCrtcInfo {
    void operator()(XRRCrtcInfo* info) const { XRRFreeCrtcInfo(info); }
};
using Resources = std::unique_ptr<XRRScreenResources, FreeResources>;
using OutputInfo = std::unique_ptr<XRROutputInfo, FreeOutputInfo>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, FreeCrtcInfo>;

// The result points into the array that `resources` owns and must not outlive it. Null when the id
// is not listed, as for None.
const XRRModeInfo* ModeById(const XRRScreenResources& resources, RRMode id) {
    for (int i = 0; i < resources.nmode; ++i) {
        if (resources.modes[i].id == id) {
            return &resources.modes[i];
        }
    }
    return nullptr;
}

// The length comes from nameLength, not from a terminator. An unknown id gives an empty string,
// which Read takes as no name.
std::string ModeName(const XRRScreenResources& resources, RRMode id) {
    const XRRModeInfo* mode = ModeById(resources, id);
    return mode != nullptr ? std::string(mode->name, mode->nameLength) : std::string();
}

// RandR counts its angles counterclockwise, so a quarter turn of 90 is Left. Normal leaves the
// switch and shares the final return.
Rotation RotationOf(Turn turn) {
    switch (turn) {
        case Turn::Left:
            return RR_Rotate_90;
        case Turn::Inverted:
            return RR_Rotate_180;
        case Turn::Right:
            return RR_Rotate_270;
        case Turn::Normal:
            break;
    }
    return RR_Rotate_0;
}

// The low four bits hold the rotation and the next two the reflections, which are dropped here.
// For example 18, RR_Rotate_90 (2) with RR_Reflect_X (16), is masked to 2 and gives Left.
Turn TurnOf(Rotation rotation) {
    switch (rotation & 0xf) {
        case RR_Rotate_90:
            return Turn::Left;
        case RR_Rotate_180:
            return Turn::Inverted;
        case RR_Rotate_270:
            return Turn::Right;
        default:
            return Turn::Normal;
    }
}

}  // namespace

XOutputs::XOutputs(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open the X display \"" + display + "\"");
    }
    int error_base = 0;
    int major = 0;
    int minor = 0;
    // Version 1.3 brought XRRGetScreenResourcesCurrent, which Read and Light call: 1.2 is turned
    // away, 1.3 and 2.0 pass. The first call also fills event_base_, the number the server gave to
    // the first RandR event, without which TakeChanges could not recognise any.
    if (!XRRQueryExtension(display_, &event_base_, &error_base) ||
        !XRRQueryVersion(display_, &major, &minor) || major < 1 || (major == 1 && minor < 3)) {
        // The destructor does not run for a constructor that throws, so the connection is closed
        // by hand.
        XCloseDisplay(display_);
        throw std::runtime_error("the X server has no RandR 1.3: its outputs cannot be set");
    }
    XSetErrorHandler(NoteRefusal);
    XRRSelectInput(display_, DefaultRootWindow(display_),
                   RRScreenChangeNotifyMask | RROutputChangeNotifyMask | RRCrtcChangeNotifyMask);
    // Xlib buffers requests. Without the flush, a caller that went straight to waiting on EventFd
    // could wait for events the server was not yet asked to send.
    XFlush(display_);
}

XOutputs::~XOutputs() {
    XCloseDisplay(display_);
}

int XOutputs::EventFd() const {
    return ConnectionNumber(display_);
}

bool XOutputs::QueuedChanges() {
    // QueuedAlready looks at Xlib's queue alone: it neither flushes requests nor reads the
    // connection.
    return XEventsQueued(display_, QueuedAlready) > 0;
}

bool XOutputs::TakeChanges() {
    bool changed = false;
    // XPending flushes, then reads what has arrived without blocking, so XNextEvent finds an event
    // waiting each time. The loop empties the queue, and a burst of changes yields a single true.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == event_base_ + RRScreenChangeNotify) {
            // Xlib keeps its own copy of the screen's size, which stays old until this call passes
            // the event on to it.
            XRRUpdateConfiguration(&event);
            changed = true;
        } else if (event.type == event_base_ + RRNotify) {
            // RRNotify carries both output and CRTC changes as subtypes; they are not told apart,
            // as the caller reads the outputs anew.
            changed = true;
        }
    }
    return changed;
}

// Disconnected outputs are listed too, with `connected` false. An output whose details cannot be
// had is left out, and without resources the list is empty.
std::vector<OutputState> XOutputs::Read(bool probe) {
    const Window root = DefaultRootWindow(display_);
    const Resources resources(probe ? XRRGetScreenResources(display_, root)
                                    : XRRGetScreenResourcesCurrent(display_, root));
    std::vector<OutputState> outputs;
    if (!resources) {
        return outputs;
    }
    for (int i = 0; i < resources->noutput; ++i) {
        const OutputInfo info(XRRGetOutputInfo(display_, resources.get(), resources->outputs[i]));
        if (!info) {
            continue;
        }
        OutputState& state = outputs.emplace_back();
        state.name.assign(info->name, info->nameLen);
        state.connected = info->connection == RR_Connected;
        // RandR lists one mode per refresh rate, often under the same name: 1920x1080 at 60 and at
        // 50 Hz becomes one entry, at the place of the first.
        for (int m = 0; m < info->nmode; ++m) {
            std::string name = ModeName(*resources, info->modes[m]);
            if (!name.empty() &&
                std::find(state.modes.begin(), state.modes.end(), name) == state.modes.end()) {
                state.modes.push_back(std::move(name));
            }
        }
        // RandR puts the preferred modes at the front of the list and npreferred counts them, so
        // the first mode is the one to name.
        if (info->npreferred > 0) {
            state.preferred = ModeName(*resources, info->modes[0]);
        }
        if (info->crtc != None) {
            const CrtcInfo crtc(XRRGetCrtcInfo(display_, resources.get(), info->crtc));
            // A CRTC may be assigned and yet show no mode; such an output stays unlit, with an
            // empty mode and a Normal turn.
            if (crtc && crtc->mode != None) {
                state.lit = true;
                state.mode = ModeName(*resources, crtc->mode);
                state.turn = TurnOf(crtc->rotation);
            }
        }
    }
    return outputs;
}

pixels::Size XOutputs::ScreenSize() {
    return RootWindowSize(display_);
}

// Turns the screen by RandR's older whole-screen request, keeping the present size. True only when
// both the reply and the error handler report no refusal.
bool XOutputs::TurnWholeScreen(unsigned short rotation) {
    const Window root = DefaultRootWindow(display_);
    XRRScreenConfiguration* config = XRRGetScreenInfo(display_, root);
    if (config == nullptr) {
        return false;
    }
    Rotation current = 0;
    // This is an index into the server's list of sizes, not a measure in pixels.
    const SizeID size = XRRConfigCurrentConfiguration(config, &current);
    refused_request = Success;
    const Status status = XRRSetScreenConfig(display_, config, root, size, rotation, CurrentTime);
    XRRFreeScreenConfigInfo(config);
    XSync(display_, False);
    return status == Success && refused_request == Success;
}

namespace {

// The output of that name, with what RandR tells of it.
std::pair<RROutput, OutputInfo> FindOutput(Display* display, XRRScreenResources& resources,
                                           const std::string& name) {
    for (int i = 0; i < resources.noutput; ++i) {
        OutputInfo info(XRRGetOutputInfo(display, &resources, resources.outputs[i]));
        if (info && std::string(info->name, info->nameLen) == name) {
            return {resources.outputs[i], std::move(info)};
        }
    }
    throw std::runtime_error("the X server has no output " + name);
}

// Among modes of the same name the first in the output's order wins. The reference points into
// `resources`, which must outlive it.
const XRRModeInfo& FindMode(const XRRScreenResources& resources, const XRROutputInfo& output,
                            const std::string& mode) {
    for (int m = 0; m < output.nmode; ++m) {
        const XRRModeInfo* offered = ModeById(resources, output.modes[m]);
        if (offered != nullptr && std::string(offered->name, offered->nameLength) == mode) {
            return *offered;
        }
    }
    throw std::runtime_error(std::string(output.name, output.nameLen) + " offers no mode " + mode);
}

// The output's own CRTC, or a free one it can use.
RRCrtc CrtcFor(Display* display, XRRScreenResources& resources, const XRROutputInfo& output) {
    // The loop is skipped when the output already has a CRTC. Otherwise only CRTCs that this
    // output can use are tried, and one is free when it drives no output.
    for (int c = 0; c < output.ncrtc && output.crtc == None; ++c) {
        const CrtcInfo candidate(XRRGetCrtcInfo(display, &resources, output.crtcs[c]));
        if (candidate && candidate->noutput == 0) {
            return output.crtcs[c];
        }
    }
    if (output.crtc == None) {
        throw std::runtime_error("no CRTC is free to drive " +
                                 std::string(output.name, output.nameLen));
    }
    return output.crtc;
}

// The screen that holds a picture of `picture` on `crtc_id` and those the other CRTCs show.
pixels::Size ScreenHolding(Display* display, XRRScreenResources& resources, RRCrtc crtc_id,
                           pixels::Size picture) {
    // The picture goes to the top left corner, so its own size is the least the screen can be.
    // With a picture of 1920x1080 and another CRTC showing 1280x1024 at x 1920, y 0, the result is
    // 3200x1080.
    pixels::Size screen = picture;
    for (int c = 0; c < resources.ncrtc; ++c) {
        // What this CRTC shows now is about to be replaced and must not keep the screen large.
        if (resources.crtcs[c] == crtc_id) {
            continue;
        }
        const CrtcInfo other(XRRGetCrtcInfo(display, &resources, resources.crtcs[c]));
        if (other && other->mode != None) {
            screen.width = std::max(screen.width, other->x + int(other->width));
            screen.height = std::max(screen.height, other->y + int(other->height));
        }
    }
    return screen;
}

// Sets the CRTC to show `mode` turned on the output, the screen (now `current`) sized to
// `screen`, with the server grabbed meanwhile. True when the server took it all.
bool SetCrtc(Display* display, XRRScreenResources& resources, RRCrtc crtc_id,
             const XRRCrtcInfo& crtc, pixels::Size current, pixels::Size screen, RRMode mode,
             Rotation rotation, RROutput output) {
    refused_request = Success;
    // The grab holds back other clients' requests until the ungrab, so none can change the setup
    // between these steps.
    XGrabServer(display);
    // A screen smaller than the CRTC's present picture is refused: that picture goes first.
    if (crtc.mode != None &&
        (crtc.x + int(crtc.width) > screen.width || crtc.y + int(crtc.height) > screen.height)) {
        // No mode and no outputs switches the CRTC off. Going from 1920x1080 to a 1280x720 screen
        // comes here; a screen that grows leaves the picture up until it is replaced.
        XRRSetCrtcConfig(display, &resources, crtc_id, CurrentTime, 0, 0, None, RR_Rotate_0,
                         nullptr, 0);
    }
    // The resize comes before the new mode because a CRTC's picture must lie within the screen.
    // For a width of 1920 the physical size is 1920 * 254 / 960 = 508 millimetres.
    if (current != screen) {
        // The screen's physical size as for 96 dots an inch, as X servers assume without EDID.
        XRRSetScreenSize(display, DefaultRootWindow(display), screen.width, screen.height,
                         screen.width * 254 / 960, screen.height * 254 / 960);
    }
    const Status status = XRRSetCrtcConfig(display, &resources, crtc_id, CurrentTime, 0, 0, mode,
                                           rotation, &output, 1);
    XUngrabServer(display);
    // Waits until the server has handled everything, so that a refusal of the resize, which has no
    // reply of its own, is noted before the check below.
    XSync(display, False);
    return status == Success && refused_request == Success;
}

}  // namespace

// The lookups and checks come first and throw before anything is changed. `resources` stays alive
// throughout, since the mode found points into it.
void XOutputs::Light(const std::string& output, const std::string& mode, Turn turn) {
    const Window root = DefaultRootWindow(display_);
    const Resources resources(XRRGetScreenResourcesCurrent(display_, root));
    if (!resources) {
        throw std::runtime_error("the X server does not tell its outputs");
    }
    auto [output_id, info] = FindOutput(display_, *resources, output);
    const XRRModeInfo& mode_info = FindMode(*resources, *info, mode);
    const RRCrtc crtc_id = CrtcFor(display_, *resources, *info);
    const CrtcInfo crtc(XRRGetCrtcInfo(display_, resources.get(), crtc_id));
    if (!crtc) {
        throw std::runtime_error("the X server does not tell the CRTC of " + output);
    }
    const Rotation rotation = RotationOf(turn);
    // `rotations` is a bit set of the turns this CRTC can do.
    if ((crtc->rotations & rotation) == 0) {
        throw std::runtime_error("the driver of " + output + " cannot turn the picture");
    }
    // A quarter turn swaps the sides: 1920x1080 turned Left needs a screen of 1080x1920.
    const bool sideways = turn == Turn::Left || turn == Turn::Right;
    const pixels::Size screen = ScreenHolding(display_, *resources, crtc_id,
                                              {int(sideways ? mode_info.height : mode_info.width),
                                               int(sideways ? mode_info.width : mode_info.height)});
    int min_width = 0;
    int min_height = 0;
    int max_width = 0;
    int max_height = 0;
    XRRGetScreenSizeRange(display_, root, &min_width, &min_height, &max_width, &max_height);
    // With a largest screen of 1280x720, that mode turned Left needs 720x1280 and fails on the
    // height. The whole-screen turn can stand in only if the mode is already shown and no other
    // CRTC exists, since it sets no mode and turns everything.
    if (screen.width > max_width || screen.height > max_height) {
        // Some servers (Xephyr) bound the screen by its size unturned: the whole screen is
        // turned then, the older way, which they size themselves.
        if (crtc->mode == mode_info.id && resources->ncrtc == 1 && TurnWholeScreen(rotation)) {
            return;
        }
        throw std::runtime_error("a screen of " + pixels::SizeText(screen) +
                                 " is larger than the X server allows (" +
                                 pixels::SizeText({max_width, max_height}) + ")");
    }
    if (!SetCrtc(display_, *resources, crtc_id, *crtc, ScreenSize(), screen, mode_info.id, rotation,
                 output_id)) {
        // This word stays when the reply alone reported failure; a protocol error replaces it with
        // Xlib's text for the code.
        char text[160] = "refused";
        if (refused_request != Success) {
            XGetErrorText(display_, refused_request, text, sizeof text);
        }
        throw std::runtime_error("the X server refused " + mode + " on " + output + " (" + text +
                                 ")");
    }
}

}  // namespace platform
