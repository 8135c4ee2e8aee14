/*
 * Ties a control tree to one top-level window. window_bounds_ holds the outer bounds the program
 * asked for, while the control's own bounds hold the client size at origin (0, 0), derived by
 * UpdateClientSize. Show creates the window and hands sizing over to the window system. Redraw
 * requests gather in one dirty rectangle until PaintIfNeeded paints it into the window's buffer
 * and presents it; the frame is kept so that an exposed window can be refreshed without painting.
 */
#include "toolkit/form.h"

#include <algorithm>
#include <stdexcept>

namespace toolkit {
namespace {

// The frame and caption bar of a sizeable window take this much of its bounds.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 38;

}  // namespace

Form::Form(Application& app) : app_(app) {}

Form::~Form() {
    if (window_ != 0) {
        // The application lets go of the handle before the window behind it is destroyed.
        app_.Unregister(window_);
        app_.Windows().DestroyWindow(window_);
    }
}

void Form::SetWindowLeft(int left) {
    // Recorded for the window's creation in Show; the client size does not depend on the position,
    // so no layout follows.
    window_bounds_.left = left;
}

void Form::SetWindowTop(int top) {
    window_bounds_.top = top;
}

void Form::SetWindowWidth(int width) {
    if (width != window_bounds_.width) {
        window_bounds_.width = width;
        UpdateClientSize();
    }
}

void Form::SetWindowHeight(int height) {
    if (height != window_bounds_.height) {
        window_bounds_.height = height;
        UpdateClientSize();
    }
}

void Form::SetBorderStyle(BorderStyle style) {
    if (style != border_style_) {
        border_style_ = style;
        UpdateClientSize();
    }
}

void Form::SetWindowState(WindowState state) {
    if (state != window_state_) {
        window_state_ = state;
        UpdateClientSize();
    }
}

void Form::SetFormStyle(FormStyle style) {
    form_style_ = style;
}

void Form::SetColor(Color color) {
    if (color != color_) {
        color_ = color;
        Invalidate();
    }
}

void Form::UpdateClientSize() {
    Size client;
    // A shown window has a real size, which may differ from the one requested, so the estimates
    // below serve only until then.
    if (showing_) {
        client = app_.Windows().ClientSize(window_);
    } else if (border_style_ == BorderStyle::None) {
        client = {window_bounds_.width, window_bounds_.height};
    } else {
        // Bounds of 816 by 638 leave a client area of 800 by 600.
        client = {window_bounds_.width - kFrameWidth, window_bounds_.height - kFrameHeight};
    }
    SetBounds(0, 0, client.width, client.height);
}

void Form::Show() {
    if (showing_) {
        return;
    }
    platform::WindowOptions options;
    options.title = app_.Title();
    options.bounds = window_bounds_;
    options.borderless = border_style_ == BorderStyle::None;
    options.stay_on_top = form_style_ == FormStyle::StayOnTop;
    options.hide_pointer = pointer_hidden_;
    window_ = app_.Windows().CreateWindow(options);
    app_.Register(window_, this);
    // The handler runs before the window appears and while showing_ is still false, so sizes it
    // sets are still worked out from window_bounds_. An exception is reported and the form is
    // shown all the same.
    if (on_show_) {
        try {
            on_show_();
        } catch (const std::exception& error) {
            app_.ShowException(error);
        }
    }
    app_.Windows().ShowWindow(window_, window_state_ == WindowState::Maximized);
    app_.WindowShown();
    // Must precede UpdateClientSize, which otherwise would not ask the window for its size.
    showing_ = true;
    UpdateClientSize();
    // Asked for explicitly, as SetBounds marks nothing when the real size equals the estimate.
    RequestRedraw({0, 0, std::max(Width(), 0), std::max(Height(), 0)});
}

void Form::HandleEvent(const platform::WindowEvent& event) {
    using platform::EventKind;
    switch (event.kind) {
        case EventKind::CloseRequested:
            // Closing the window ends the application, not just this form.
            app_.Terminate();
            break;
        case EventKind::Exposed:
            PresentAgain();
            break;
        case EventKind::Resized:
            if (showing_) {
                const Size before{Width(), Height()};
                UpdateClientSize();
                // The handler hears of a changed client size only, after the children have been
                // laid out again.
                if (on_resized_ && (Width() != before.width || Height() != before.height)) {
                    on_resized_();
                }
            }
            break;
        case EventKind::ScreenChanged:
            // No window manager is there to keep a window that covers the screen over it.
            if (showing_ && window_state_ == WindowState::Maximized) {
                app_.Windows().FillScreen(window_);
            }
            break;
        default:
            break;  // a form takes no keyboard or mouse input
    }
}

void Form::RequestRedraw(const Rect& area) {
    dirty_ = true;
    // One rectangle enclosing all requests: two small areas in opposite corners repaint everything
    // between them.
    dirty_area_ = dirty_area_.Union(area);
}

void Form::PaintIfNeeded() {
    // Requests made before the form is shown stay pending.
    if (!dirty_ || !showing_) {
        return;
    }
    // Cleared before painting, so a request made while painting survives for the next frame.
    dirty_ = false;
    const Rect whole{0, 0, std::max(Width(), 0), std::max(Height(), 0)};
    Rect area = dirty_area_.Intersect(whole);
    dirty_area_ = {};
    if (whole.empty()) {
        return;
    }
    const platform::WindowSystem::DrawingBuffer buffer =
        app_.Windows().BufferToDraw(window_, {whole.width, whole.height});
    frame_ = buffer.pixels;
    // A fresh buffer does not hold the previous frame, so painting just the dirty part would leave
    // the rest undefined.
    if (buffer.fresh) {
        area = whole;
    }
    if (area.empty()) {
        return;
    }
    // Only what changed is painted and put on screen: a slide turn redraws the slide view.
    Canvas canvas = Canvas(frame_).ClippedTo(area);
    PaintErrors errors;
    PaintTree(canvas, errors);
    app_.Windows().Present(window_, area);
    // Reported after Present, so the finished frame is already up when the application handles the
    // errors.
    for (const std::string& message : errors.messages) {
        app_.ShowException(std::runtime_error(message));
    }
}

void Form::PresentAgain() {
    // No pixels means nothing has been painted yet, so there is no frame to repeat.
    if (showing_ && frame_.pixels != nullptr) {
        app_.Windows().Present(window_, {0, 0, frame_.width, frame_.height});
    }
}

void Form::Paint(Canvas& canvas, PaintErrors&) {
    // Covers the full client area; the canvas's clip limits it to the part being redrawn.
    canvas.Fill({0, 0, Width(), Height()}, color_);
}

}  // namespace toolkit
