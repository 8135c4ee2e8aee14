/*
 * Reads and sets the monitors of an X server through RandR, over a connection that each XOutputs
 * opens and closes itself. Read turns the server's outputs into plain records; Light switches one
 * output to a named mode and turn at the top left corner of the screen and resizes the screen to
 * fit. EventFd, QueuedChanges and TakeChanges tell an event loop when to read again. Refusals
 * arrive asynchronously in refused_request, so code that sets something clears it first and calls
 * XSync before looking at it.
 */
#include "platform/x_outputs.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/x_screen.h"

namespace platform {

namespace {

// Xlib reports a refused request to one handler for the whole process; the default one ends
// it. This process has a single connection, used from one thread.
int refused_request = Success;

// Keeps the code of the latest error. Xlib ignores the result; returning at all is what lets the
// process live on.
int NoteRefusal(Display* /*display*/, XErrorEvent* error) {
    refused_request = error->error_code;
    return 0;
}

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

// The result points into `resources` and is valid only as long as they are, so Light holds its
// resources until the mode is set.
const XRRModeInfo* ModeById(const XRRScreenResources& resources, RRMode id) {
    for (int i = 0; i < resources.nmode; ++i) {
        if (resources.modes[i].id == id) {
            return &resources.modes[i];
        }
    }
    return nullptr;
}

// An unknown id gives an empty name, which Read leaves out of the list of modes.
std::string ModeName(const XRRScreenResources& resources, RRMode id) {
    const XRRModeInfo* mode = ModeById(resources, id);
    return mode != nullptr ? std::string(mode->name, mode->nameLength) : std::string();
}

// RandR counts rotation counterclockwise, so a quarter turn to the left is 90 and one to the right
// is 270.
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

Turn TurnOf(Rotation rotation) {
    // The low four bits hold the rotation, the bits above them reflections, which are dropped: 90
    // degrees mirrored on X is 2 | 16 = 18, and 18 & 15 = 2 gives Left.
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
    // XRRGetScreenResourcesCurrent, which Read and Light call, came with RandR 1.3. The connection
    // is closed by hand before the throw, because the destructor does not run for an object whose
    // constructor throws.
    if (!XRRQueryExtension(display_, &event_base_, &error_base) ||
        !XRRQueryVersion(display_, &major, &minor) || major < 1 || (major == 1 && minor < 3)) {
        XCloseDisplay(display_);
        throw std::runtime_error("the X server has no RandR 1.3: its outputs cannot be set");
    }
    XSetErrorHandler(NoteRefusal);
    XRRSelectInput(display_, DefaultRootWindow(display_),
                   RRScreenChangeNotifyMask | RROutputChangeNotifyMask | RRCrtcChangeNotifyMask);
    // Without the flush the selection could stay in Xlib's buffer, and a caller that only waits on
    // EventFd would not be woken.
    XFlush(display_);
}

XOutputs::~XOutputs() {
    XCloseDisplay(display_);
}

int XOutputs::EventFd() const {
    return ConnectionNumber(display_);
}

// Looks only at events that Xlib has already read, without touching the socket. Waiting for
// another request's reply can pull events into that queue, and EventFd does not become readable
// for them again, so a loop has to ask here before it sleeps.
bool XOutputs::QueuedChanges() {
    return XEventsQueued(display_, QueuedAlready) > 0;
}

// Empties the whole queue, so a burst of notices gives a single true; events of other types are
// dropped.
bool XOutputs::TakeChanges() {
    bool changed = false;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == event_base_ + RRScreenChangeNotify) {
            // Xlib keeps its own copy of the screen's size, which is brought up to date only by
            // this call.
            XRRUpdateConfiguration(&event);
            changed = true;
        } else if (event.type == event_base_ + RRNotify) {
            changed = true;
        }
    }
    return changed;
}

std::vector<OutputState> XOutputs::Read(bool probe) {
    const Window root = DefaultRootWindow(display_);
    // A probe makes the server ask the hardware again, which can be slow; otherwise it answers
    // with what it already knows.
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
        for (int m = 0; m < info->nmode; ++m) {
            // Modes that differ only in refresh rate can share a name: "1920x1080" at 60 and at 50
            // Hz is listed once, and Light takes the first that the output offers.
            std::string name = ModeName(*resources, info->modes[m]);
            if (!name.empty() &&
                std::find(state.modes.begin(), state.modes.end(), name) == state.modes.end()) {
                state.modes.push_back(std::move(name));
            }
        }
        // RandR puts an output's preferred modes at the front of its list.
        if (info->npreferred > 0) {
            state.preferred = ModeName(*resources, info->modes[0]);
        }
        // An output may have no CRTC, and a CRTC no mode; lit, mode and turn then keep their
        // defaults.
        if (info->crtc != None) {
            const CrtcInfo crtc(XRRGetCrtcInfo(display_, resources.get(), info->crtc));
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

// Uses RandR's older request for the whole screen and keeps the current size index; `current` is
// there only because the call fills it. XSync waits until the server has handled the request, so a
// refusal has reached NoteRefusal before the result is worked out.
bool XOutputs::TurnWholeScreen(unsigned short rotation) {
    const Window root = DefaultRootWindow(display_);
    XRRScreenConfiguration* config = XRRGetScreenInfo(display_, root);
    if (config == nullptr) {
        return false;
    }
    Rotation current = 0;
    const SizeID size = XRRConfigCurrentConfiguration(config, &current);
    refused_request = Success;
    const Status status = XRRSetScreenConfig(display_, config, root, size, rotation, CurrentTime);
    XRRFreeScreenConfigInfo(config);
    XSync(display_, False);
    return status == Success && refused_request == Success;
}

// An unknown output or mode, no free CRTC, or a turn that the CRTC lacks throws before anything is
// changed. A refusal at the end throws too, but by then the old picture may be off or the screen
// resized.
void XOutputs::Light(const std::string& output, const std::string& mode, Turn turn) {
    const Window root = DefaultRootWindow(display_);
    const Resources resources(XRRGetScreenResourcesCurrent(display_, root));
    if (!resources) {
        throw std::runtime_error("the X server does not tell its outputs");
    }
    RROutput output_id = None;
    OutputInfo info;
    for (int i = 0; i < resources->noutput && output_id == None; ++i) {
        OutputInfo candidate(XRRGetOutputInfo(display_, resources.get(), resources->outputs[i]));
        if (candidate && std::string(candidate->name, candidate->nameLen) == output) {
            output_id = resources->outputs[i];
            info = std::move(candidate);
        }
    }
    if (output_id == None) {
        throw std::runtime_error("the X server has no output " + output);
    }
    const XRRModeInfo* mode_info = nullptr;
    for (int m = 0; m < info->nmode && mode_info == nullptr; ++m) {
        const XRRModeInfo* offered = ModeById(*resources, info->modes[m]);
        if (offered != nullptr && std::string(offered->name, offered->nameLength) == mode) {
            mode_info = offered;
        }
    }
    if (mode_info == nullptr) {
        throw std::runtime_error(output + " offers no mode " + mode);
    }
    // Its own CRTC, or a free one it can use.
    RRCrtc crtc_id = info->crtc;
    // Only the CRTCs that this output can be driven by are tried, and one that drives no output
    // counts as free.
    for (int c = 0; c < info->ncrtc && crtc_id == None; ++c) {
        const CrtcInfo free(XRRGetCrtcInfo(display_, resources.get(), info->crtcs[c]));
        if (free && free->noutput == 0) {
            crtc_id = info->crtcs[c];
        }
    }
    if (crtc_id == None) {
        throw std::runtime_error("no CRTC is free to drive " + output);
    }
    const CrtcInfo crtc(XRRGetCrtcInfo(display_, resources.get(), crtc_id));
    if (!crtc) {
        throw std::runtime_error("the X server does not tell the CRTC of " + output);
    }
    const Rotation rotation = RotationOf(turn);
    if ((crtc->rotations & rotation) == 0) {
        throw std::runtime_error("the driver of " + output + " cannot turn the picture");
    }
    // A mode's size is given unturned: 1920x1080 turned left takes 1080 by 1920 of the screen.
    const bool sideways = turn == Turn::Left || turn == Turn::Right;
    const int width = int(sideways ? mode_info->height : mode_info->width);
    const int height = int(sideways ? mode_info->width : mode_info->height);
    // The screen holds this picture and those that other CRTCs show.
    int screen_width = width;
    int screen_height = height;
    // The new picture sits at 0,0, and the screen must reach the farthest right and bottom edges.
    // With 1080x1920 here and another CRTC showing 1280x1024 at 1080,0 it becomes 2360x1920. The
    // output's own CRTC is passed over, as its old picture is being replaced.
    for (int c = 0; c < resources->ncrtc; ++c) {
        if (resources->crtcs[c] == crtc_id) {
            continue;
        }
        const CrtcInfo other(XRRGetCrtcInfo(display_, resources.get(), resources->crtcs[c]));
        if (other && other->mode != None) {
            screen_width = std::max(screen_width, other->x + int(other->width));
            screen_height = std::max(screen_height, other->y + int(other->height));
        }
    }
    int min_width = 0;
    int min_height = 0;
    int max_width = 0;
    int max_height = 0;
    XRRGetScreenSizeRange(display_, root, &min_width, &min_height, &max_width, &max_height);
    // Turning the whole screen keeps the mode and affects every output, so it can stand in only
    // when the wanted mode is already shown and there is no second CRTC.
    if (screen_width > max_width || screen_height > max_height) {
        // Some servers (Xephyr) bound the screen by its size unturned: the whole screen is
        // turned then, the older way, which they size themselves.
        if (crtc->mode == mode_info->id && resources->ncrtc == 1 && TurnWholeScreen(rotation)) {
            return;
        }
        throw std::runtime_error("a screen of " + pixels::SizeText({screen_width, screen_height}) +
                                 " is larger than the X server allows (" +
                                 pixels::SizeText({max_width, max_height}) + ")");
    }
    // The grab keeps other clients from acting on a half-changed layout. The order matters: the
    // screen must have its new size before the new picture is set, since the server also refuses a
    // picture that reaches beyond the screen.
    refused_request = Success;
    XGrabServer(display_);
    // A screen smaller than the CRTC's present picture is refused: that picture goes first.
    if (crtc->mode != None && (crtc->x + int(crtc->width) > screen_width ||
                               crtc->y + int(crtc->height) > screen_height)) {
        XRRSetCrtcConfig(display_, resources.get(), crtc_id, CurrentTime, 0, 0, None, RR_Rotate_0,
                         nullptr, 0);
    }
    // An unchanged size is not set again. For 1920x1080 the millimetres are 1920 * 254 / 960 = 508
    // and, rounded down, 285.
    if (ScreenSize() != pixels::Size{screen_width, screen_height}) {
        // The screen's physical size as for 96 dots an inch, as X servers assume without EDID.
        XRRSetScreenSize(display_, root, screen_width, screen_height, screen_width * 254 / 960,
                         screen_height * 254 / 960);
    }
    const Status status = XRRSetCrtcConfig(display_, resources.get(), crtc_id, CurrentTime, 0, 0,
                                           mode_info->id, rotation, &output_id, 1);
    // Released before the throw below, since the connection stays open and a grab left in place
    // would hold up the other clients.
    XUngrabServer(display_);
    XSync(display_, False);
    // The status is the server's answer to the last request; refused_request also catches errors
    // of the requests before it. Only those have an error text, otherwise "refused" stands.
    if (status != Success || refused_request != Success) {
        char text[160] = "refused";
        if (refused_request != Success) {
            XGetErrorText(display_, refused_request, text, sizeof text);
        }
        throw std::runtime_error("the X server refused " + mode + " on " + output + " (" + text +
                                 ")");
    }
}

}  // namespace platform
