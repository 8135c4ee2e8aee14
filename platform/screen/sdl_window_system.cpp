#include "platform/screen/sdl_window_system.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/screen/display_connection.h"
#include "platform/system/log.h"

namespace platform {
namespace {

SDL_Window* WindowOf(WindowId id) {
    return SDL_GetWindowFromID(id);
}

Key KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
            return Key::Escape;
        default:
            return Key::Other;
    }
}

std::optional<WindowEvent> Translate(const SDL_Event& event) {
    auto make = [](EventKind kind, WindowId window = 0, Key key = Key::Other,
                   pixels::Point at = {}) {
        return WindowEvent{kind, window, key, at};
    };
    switch (event.type) {
        case SDL_QUIT:
            return make(EventKind::Quit);
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return make(EventKind::CloseRequested, event.window.windowID);
                case SDL_WINDOWEVENT_EXPOSED:
                    return make(EventKind::Exposed, event.window.windowID);
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    return make(EventKind::Resized, event.window.windowID);
                default:
                    return std::nullopt;
            }
        case SDL_KEYDOWN:
            return make(EventKind::KeyDown, event.key.windowID, KeyOf(event.key.keysym.sym));
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) {
                return std::nullopt;
            }
            return make(
                event.type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseDown : EventKind::MouseUp,
                event.button.windowID, Key::Other, pixels::Point{event.button.x, event.button.y});
        default:
            return std::nullopt;
    }
}

}  // namespace

SdlWindowSystem::SdlWindowSystem(const Clock& clock) : clock_(clock) {
    // A display nobody sits at must not minimise itself when another window takes the focus,
    // nor let the screen saver blank it.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    // SDL's own view of the outputs through RandR is not used: the screen's size and state
    // come from the X server (XScreen). That view has no display at all while every output
    // is dark (a PC started before its TV), and SDL 2.26 crashes when the last output
    // disconnects (a TV switched off); the X screen itself is always there, and calls play.
    SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw std::runtime_error(std::string("Cannot open the display: ") + SDL_GetError());
    }
    // We draw every frame ourselves and present it a few times a minute. Under X the server's
    // own shared-memory image does that without loading an OpenGL stack (over 100 MB with
    // Mesa). Wayland has no such image in SDL: there the window surface must come from a
    // renderer, and forbidding one leaves the window without a buffer, black. SDL reads the
    // hint when the first surface is made, so it can follow the driver chosen here; a value
    // in the environment still wins.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    RefuseInvisibleDriver(driver);
    EndOnHangUp();
    wake_event_ = SDL_RegisterEvents(1);
    if (wake_event_ == std::uint32_t(-1)) {
        SDL_Quit();
        throw std::runtime_error("Cannot open the display: SDL has no event type left");
    }
}

void SdlWindowSystem::RefuseInvisibleDriver(const char* driver) {
    // Without a reachable display SDL may settle on a driver that shows nothing (offscreen):
    // the program would take requests nobody sees and tell the service manager it is fine.
    // Only a driver that SDL_VIDEODRIVER names explicitly (tests) may be such a one.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::string name = driver != nullptr ? driver : "none";
    const bool real = name == "x11" || name == "wayland" || name == "kmsdrm";
    if (real || (asked != nullptr && *asked != '\0')) {
        return;
    }
    SDL_Quit();
    throw std::runtime_error(
        "Cannot open the display: no X server or Wayland compositor is "
        "reachable (DISPLAY, WAYLAND_DISPLAY), SDL found only its \"" +
        name + "\" driver");
}

SdlWindowSystem::~SdlWindowSystem() {
    // Over a dead connection SDL's clean-up waits for replies that never come.
    if (!DisplayConnectionLost()) {
        SDL_Quit();
    }
}

pixels::Size SdlWindowSystem::ScreenSize() {
    // SDL keeps the size it found at start: under X the server is asked.
    if (x_screen_ && !DisplayConnectionLost()) {
        if (const pixels::Size size = x_screen_->Size(); size.width > 0 && size.height > 0) {
            return size;
        }
    }
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0) {
        return {640, 480};
    }
    return {bounds.w, bounds.h};
}

ScreenState SdlWindowSystem::DescribeScreen() {
    if (x_screen_ && !DisplayConnectionLost()) {
        return x_screen_->Describe();
    }
    const char* name = SDL_GetDisplayName(0);
    return {true, name != nullptr ? name : "", ScreenSize()};
}

void SdlWindowSystem::TellScreen() {
    const ScreenState now = DescribeScreen();
    screen_line_held_ = false;
    if (screen_told_ == now) {
        return;
    }
    // A TV that is hot-plugged many times a second (a loose cable) gets a line now and then,
    // the state it settles in, not one line a change.
    const Millis at = clock_.Now();
    if (screen_told_ && at < screen_line_due_) {
        screen_line_held_ = true;
        return;
    }
    screen_line_due_ = at + kScreenLineGapMillis;
    screen_told_ = now;
    if (!now.lit) {
        LogLine("no screen shows a picture (the TV is off or unplugged); calls play on");
    } else {
        LogLine("the screen is " + (now.name.empty() ? std::string("lit") : now.name) + " at " +
                pixels::SizeText(now.size));
    }
}

WindowId SdlWindowSystem::CreateWindow(const WindowOptions& options) {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (options.borderless) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if (options.stay_on_top) {
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    }
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), options.bounds.left,
                                          options.bounds.top, std::max(1, options.bounds.width),
                                          std::max(1, options.bounds.height), flags);
    if (window == nullptr) {
        throw std::runtime_error(std::string("Cannot create a window: ") + SDL_GetError());
    }
    const WindowId id = SDL_GetWindowID(window);
    hide_pointer_[id] = options.hide_pointer;
    SDL_SysWMinfo system{};
    SDL_VERSION(&system.version);
    if (SDL_GetWindowWMInfo(window, &system) == SDL_TRUE && system.subsystem == SDL_SYSWM_X11) {
        EndCleanlyWhenConnectionBreaks(system.info.x11.display);
        if (!x_screen_) {
            x_screen_.emplace(system.info.x11.display);
            TellScreen();  // which TV the display starts on, or that none is lit
            // The screen's changes come as X events that SDL does not handle itself.
            SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        }
    }
    return id;
}

void SdlWindowSystem::DestroyWindow(WindowId id) {
    // Over a dead connection SDL would wait for ever for the window to be unmapped.
    SDL_Window* window = DisplayConnectionLost() ? nullptr : WindowOf(id);
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
    hide_pointer_.erase(id);
    shown_.erase(id);
    drawing_.erase(id);
    UpdatePointer();
}

void SdlWindowSystem::UpdatePointer() {
    bool any = false, all_hide = true;
    for (WindowId id : shown_) {
        any = true;
        all_hide = all_hide && hide_pointer_[id];
    }
    if (any) {
        SDL_ShowCursor(all_hide ? SDL_DISABLE : SDL_ENABLE);
    }
}

void SdlWindowSystem::ShowWindow(WindowId id, bool fill_screen) {
    SDL_Window* window = DisplayConnectionLost() ? nullptr : WindowOf(id);
    if (window == nullptr) {
        return;
    }
    SDL_ShowWindow(window);
    if (fill_screen) {
        // Full screen "desktop" mode covers the task bar too, which a maximised window would
        // leave alone. Without a window manager nobody acts on that request, so the window is
        // also put over the screen by hand, once it is mapped.
        // SDL ignores moves of a full-screen window, so the move comes first.
        pixels::Size screen = ScreenSize();
        SDL_SetWindowPosition(window, 0, 0);
        SDL_SetWindowSize(window, screen.width, screen.height);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    SDL_RaiseWindow(window);
    shown_.insert(id);
    UpdatePointer();
}

void SdlWindowSystem::FillScreen(WindowId id) {
    SDL_Window* window = DisplayConnectionLost() ? nullptr : WindowOf(id);
    if (window == nullptr) {
        return;
    }
    // A full-screen window keeps the size of the display mode that SDL found at start (SDL
    // does not follow a mode set later); out of that mode, it is put over the screen by hand.
    // Without a window manager that is all it takes; with one, the request is made all the
    // same.
    const pixels::Size screen = ScreenSize();
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowPosition(window, 0, 0);
    SDL_SetWindowSize(window, screen.width, screen.height);
    SDL_RaiseWindow(window);
}

pixels::Size SdlWindowSystem::ClientSize(WindowId id) {
    int width = 0;
    int height = 0;
    if (SDL_Window* window = WindowOf(id)) {
        SDL_GetWindowSize(window, &width, &height);
    }
    return {width, height};
}

SdlWindowSystem::DrawingBuffer SdlWindowSystem::BufferToDraw(WindowId id, pixels::Size size) {
    Drawing& drawing = drawing_[id];
    SDL_Window* window = WindowOf(id);
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    // X11 keeps the window's pixels as XRGB in shared memory: drawn there, a frame reaches the
    // screen without a copy of ours. SDL waits for the server to take each update, so the
    // pixels are ours again when Present returns.
    if (surface != nullptr && surface->format->format == SDL_PIXELFORMAT_RGB888 &&
        surface->w == size.width && surface->h == size.height && surface->pitch % 4 == 0 &&
        !SDL_MUSTLOCK(surface)) {
        const bool fresh = !drawing.direct || drawing.surface != surface;
        drawing.direct = true;
        drawing.surface = surface;
        drawing.converted = pixels::Bitmap();
        return {pixels::PixelView(static_cast<std::uint32_t*>(surface->pixels), surface->w,
                                  surface->h, std::size_t(surface->pitch / 4)),
                fresh};
    }
    bool fresh = drawing.direct;
    if (drawing.direct) {
        drawing.direct = false;
        drawing.surface = nullptr;
    }
    if (drawing.converted.width != size.width || drawing.converted.height != size.height) {
        drawing.converted = pixels::Bitmap(size.width, size.height);
        fresh = true;
    }
    return {pixels::PixelView(drawing.converted), fresh};
}

void SdlWindowSystem::Present(WindowId id, const pixels::Rect& changed) {
    SDL_Window* window = DisplayConnectionLost() ? nullptr : WindowOf(id);
    auto found = drawing_.find(id);
    if (window == nullptr || found == drawing_.end()) {
        return;
    }
    Drawing& drawing = found->second;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        // Nothing reaches the screen; logged once rather than at every frame.
        if (!told_cannot_present_) {
            told_cannot_present_ = true;
            LogLine(std::string("cannot draw into the window (") + SDL_GetCurrentVideoDriver() +
                    "): " + SDL_GetError());
        }
        return;
    }
    pixels::Rect area{0, 0, surface->w, surface->h};
    if (drawing.direct) {
        if (surface != drawing.surface) {
            // Replaced since it was drawn on (a resize): the next frame is drawn whole.
            drawing.direct = false;
            drawing.surface = nullptr;
            return;
        }
        area = area.Intersect(changed);
    } else {
        const pixels::Bitmap& frame = drawing.converted;
        area = area.Intersect({0, 0, frame.width, frame.height});
        // A new surface (the first, or after a resize) holds nothing yet: all of it is copied.
        if (surface == drawing.surface) {
            area = area.Intersect(changed);
        }
        drawing.surface = surface;
        if (area.empty()) {
            return;
        }
        const auto* source = reinterpret_cast<const std::uint8_t*>(frame.Row(area.top) + area.left);
        auto* target = static_cast<std::uint8_t*>(surface->pixels) +
                       std::size_t(area.top) * std::size_t(surface->pitch) +
                       std::size_t(area.left) * surface->format->BytesPerPixel;
        SDL_ConvertPixels(area.width, area.height, SDL_PIXELFORMAT_RGB888, source, frame.width * 4,
                          surface->format->format, target, surface->pitch);
    }
    if (area.empty()) {
        return;
    }
    const SDL_Rect rect{area.left, area.top, area.width, area.height};
    SDL_UpdateWindowSurfaceRects(window, &rect, 1);
}

bool SdlWindowSystem::DisplayLost() const {
    return DisplayConnectionLost();
}

std::optional<WindowEvent> SdlWindowSystem::WaitEvent(std::optional<Millis> deadline) {
    for (;;) {
        if (DisplayConnectionLost()) {
            return WindowEvent{EventKind::Quit, 0, Key::Other, {}};
        }
        std::optional<Millis> wake = deadline;
        if (screen_line_held_) {
            wake = std::min(wake.value_or(screen_line_due_), screen_line_due_);
        }
        int timeout = -1;
        if (wake) {
            Millis left = *wake - clock_.Now();
            if (left < 0) {
                left = 0;
            }
            timeout = int(std::min<Millis>(left, INT_MAX));
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, timeout) == 0) {
            if (screen_line_held_ && clock_.Now() >= screen_line_due_) {
                TellScreen();
            }
            if (deadline && clock_.Now() >= *deadline) {
                return std::nullopt;
            }
            continue;
        }
        if (event.type == wake_event_) {
            return std::nullopt;
        }
        if (event.type == SDL_SYSWMEVENT && x_screen_ && event.syswm.msg != nullptr &&
            event.syswm.msg->subsystem == SDL_SYSWM_X11 &&
            x_screen_->IsChange(event.syswm.msg->msg.x11.event)) {
            TellScreen();
            return WindowEvent{EventKind::ScreenChanged, 0, Key::Other, {}};
        }
        if (auto translated = Translate(event)) {
            return translated;
        }
        if (deadline && clock_.Now() >= *deadline) {
            return std::nullopt;
        }
    }
}

void SdlWindowSystem::Wake() {
    // SDL_PushEvent may be called from any thread, and wakes a wait in progress.
    SDL_Event event{};
    event.type = wake_event_;
    SDL_PushEvent(&event);
}

}  // namespace platform
