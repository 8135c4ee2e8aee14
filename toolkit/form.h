#pragma once

#include <functional>

#include "pixels/bitmap.h"
#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "toolkit/control.h"
#include "toolkit/window_client.h"

namespace toolkit {

enum class BorderStyle { Sizeable, None };
enum class WindowState { Normal, Maximized };
enum class FormStyle { Normal, StayOnTop };

// A top-level window. As a control it is its client area, at (0, 0); its window bounds are
// the bounds it has when it is not maximised. Its window of the window system is created,
// hidden, when the form is first shown.
class Form : public Control, public WindowClient {
  public:
    explicit Form(Application& app);
    ~Form() override;

    Application& App() { return app_; }

    Rect WindowBounds() const { return window_bounds_; }
    void SetWindowLeft(int left);
    void SetWindowTop(int top);
    void SetWindowWidth(int width);
    void SetWindowHeight(int height);
    void SetBorderStyle(BorderStyle style);
    void SetWindowState(WindowState state);
    void SetFormStyle(FormStyle style);
    void SetColor(Color color);
    // Hides the mouse pointer while it is over the window; takes effect when first shown.
    void SetPointerHidden(bool hidden) { pointer_hidden_ = hidden; }

    // The show handler.
    void SetOnShow(std::function<void()> handler) { on_show_ = std::move(handler); }
    // Called after the window shown took another size (the screen it covers changed).
    void SetOnResized(std::function<void()> handler) { on_resized_ = std::move(handler); }

    // The show logic: runs the show handler (an error that escapes it goes to the error report and
    // the rest of it is skipped), then puts the window on screen, maximised if so set.
    void Show();
    platform::WindowId Window() const { return window_; }

    void HandleEvent(const platform::WindowEvent& event) override;
    void PaintIfNeeded() override;
    // The frame on screen (for tests, screenshots and thumbnails): the window system's
    // buffer, valid until the next painting; no pixels before the first.
    const pixels::PixelView& Frame() const { return frame_; }
    // Puts the frame on screen again as it is, without drawing anything.
    void PresentAgain();

  protected:
    void Paint(Canvas& canvas, PaintErrors& errors) override;
    void RequestRedraw(const Rect& area) override;

  private:
    void UpdateClientSize();

    Application& app_;
    std::function<void()> on_show_;
    std::function<void()> on_resized_;
    Rect window_bounds_;
    BorderStyle border_style_ = BorderStyle::Sizeable;
    WindowState window_state_ = WindowState::Normal;
    FormStyle form_style_ = FormStyle::Normal;
    Color color_ = clBtnFace;
    platform::WindowId window_ = 0;
    bool showing_ = false;
    bool pointer_hidden_ = false;
    bool dirty_ = true;
    Rect dirty_area_;  // what the next painting redraws; the whole frame when it is new
    pixels::PixelView frame_;
};

}  // namespace toolkit
