/*
 * Shows a modal box with text, an optional stop icon and one OK button, drawing its own caption
 * and frame. The constructor splits the text, opens the fonts and computes the size; ShowModal
 * then creates the window and runs the event loop nested. Key, mouse and close events, or the
 * optional timer, set closed_, which ends that loop. Painting is put off: events only mark the box
 * dirty, and PaintIfNeeded redraws it whole.
 */
#include "toolkit/message_box.h"

#include <algorithm>
#include <stdexcept>

#include "platform/system/text_encoding.h"
#include "toolkit/canvas.h"
#include "toolkit/colors.h"
#include "toolkit/line_splitter.h"

namespace toolkit {
namespace {

// Sizes in pixels. Layout adds them up and Paint places things by the same values, so a change to
// one has to suit both.
constexpr int kCaptionHeight = 26;
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr Color kCaptionColor = 0x0A246A;
constexpr Color kFrameColor = 0x404040;

// The lines of the text by the one rule of line breaks; an empty text is one empty line, so
// that the box keeps its shape.
std::vector<std::string> SplitText(const std::string& text) {
    std::vector<std::string> lines;
    ForEachLine(text, [&](std::size_t begin, std::size_t end) {
        // Splitting comes before conversion, so the byte ranges refer to the original text.
        lines.push_back(platform::DisplayUtf8(std::string_view(text).substr(begin, end - begin)));
    });
    if (lines.empty()) {
        lines.emplace_back();
    }
    return lines;
}

// The stop icon: a red disc with a white cross.
void DrawErrorIcon(Canvas& canvas, Point at) {
    // With r = 16, dx and dy run from -16 to 15, and pixels outside the circle are left as they
    // were.
    const int r = kIconSize / 2;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            int dx = x - r, dy = y - r;
            if (dx * dx + dy * dy > r * r) {
                continue;
            }
            // The arms are the two diagonals, about two pixels to either side and cut at half the
            // radius. Offset (4, 5) differs by 1 and is white; (10, 10) lies on a diagonal but
            // beyond 8, so it is red.
            bool cross = std::abs(std::abs(dx) - std::abs(dy)) <= 2 && std::abs(dx) <= r / 2;
            canvas.Fill({at.x + x, at.y + y, 1, 1}, cross ? 0xFFFFFF : 0xD02020);
        }
    }
}

}  // namespace

MessageBox::MessageBox(Application& app, std::string text, std::string caption, MessageIcon icon,
                       std::optional<platform::Millis> close_after)
    : app_(app),
      lines_(SplitText(text)),
      caption_(platform::DisplayUtf8(caption)),
      icon_(icon),
      close_timer_(app.Loop()) {
    // Runs only from ShowModal on.
    if (close_after) {
        close_timer_.SetInterval(std::uint32_t(*close_after));
        close_timer_.SetOnTimer([this] { closed_ = true; });
    }
    // Both fonts are asked for the letters of the caption and of all lines together. They must be
    // open before Layout, which measures with them.
    std::u32string needed = platform::DecodeUtf8(caption_);
    for (const std::string& line : lines_) {
        needed += platform::DecodeUtf8(line);
    }
    text_font_ = platform::Font::Open({"DejaVu Sans", false, 15}, needed);
    caption_font_ = platform::Font::Open({"DejaVu Sans", true, 14}, needed);
    Layout();
}

MessageBox::~MessageBox() {
    // The window is zero if ShowModal never created one. Unregistering comes first, so the
    // application no longer holds this object for a window that is gone.
    if (window_ != 0) {
        app_.Unregister(window_);
        app_.Windows().DestroyWindow(window_);
    }
}

void MessageBox::Layout() {
    int text_width = 0;
    for (const std::string& line : lines_) {
        text_width = std::max(text_width, text_font_->TextWidth(line));
    }
    const int icon_space = icon_ == MessageIcon::Error ? kIconSize + kMargin : 0;
    const int text_height = int(lines_.size()) * text_font_->LineHeight();
    int width = kMargin + icon_space + text_width + kMargin;
    width = std::max({width, caption_font_->TextWidth(caption_) + 2 * kMargin, 240});
    const int body = std::max(text_height, icon_ == MessageIcon::Error ? kIconSize : 0);
    const int height = kCaptionHeight + kMargin + body + kMargin + kButtonHeight + kMargin;
    pixels::Size screen = app_.ScreenSize();
    // A box wider than the screen is cut to it; the inner maximum keeps the width at least 1 if
    // the screen reports none.
    size_ = {std::min(width, std::max(screen.width, 1)), height};
}

pixels::Rect MessageBox::ButtonRect() const {
    // Computed from size_ each time, so the clicks tested and the button drawn agree. A box of 280
    // by 134 has its button at (96, 90).
    return {(size_.width - kButtonWidth) / 2, size_.height - kMargin - kButtonHeight, kButtonWidth,
            kButtonHeight};
}

void MessageBox::ShowModal() {
    if (shown_) {
        throw std::logic_error("A message box is shown once");
    }
    if (app_.Loop().WaitingWithoutTicks()) {
        // Its loop would run ticks in the middle of a wait that must run none.
        throw std::logic_error("A message box cannot open while the loop waits without ticks");
    }
    // Set before the window is created, so a box whose opening failed cannot be tried again
    // either.
    shown_ = true;
    pixels::Size screen = app_.ScreenSize();
    platform::WindowOptions options;
    options.title = caption_;
    options.bounds = {(screen.width - size_.width) / 2, (screen.height - size_.height) / 2,
                      size_.width, size_.height};
    options.borderless = true;
    options.stay_on_top = true;
    window_ = app_.Windows().CreateWindow(options);
    app_.Register(window_, this);
    app_.Windows().ShowWindow(window_, false);
    app_.WindowShown();
    dirty_ = true;
    // The time until the box closes itself counts from here, not from construction.
    close_timer_.Start();
    // Blocks until closed_ is set or the whole program is ending, in which case closed_ may still
    // be false. The window outlives this call and goes with the destructor.
    app_.Loop().Run([this] { return closed_; });
}

void MessageBox::HandleEvent(const platform::WindowEvent& event) {
    using platform::EventKind;
    switch (event.kind) {
        case EventKind::KeyDown:
            if (event.key != platform::Key::Other) {
                closed_ = true;
            }
            break;
        case EventKind::MouseDown:
            // A click counts only if pressed and released on the button: sliding off before the
            // release cancels it, and so does a press that began elsewhere.
            button_down_ = ButtonRect().Contains(event.position);
            break;
        case EventKind::MouseUp:
            if (button_down_ && ButtonRect().Contains(event.position)) {
                closed_ = true;
            }
            button_down_ = false;
            break;
        case EventKind::CloseRequested:
            closed_ = true;
            break;
        case EventKind::Exposed:
        case EventKind::Resized:
            dirty_ = true;
            break;
        case EventKind::Quit:
        case EventKind::ScreenChanged:  // it stays where it was put, on the screen still
            break;
    }
}

void MessageBox::PaintIfNeeded() {
    if (dirty_ && window_ != 0) {
        dirty_ = false;
        Paint(app_.Windows().BufferToDraw(window_, size_).pixels);
        app_.Windows().Present(window_, {0, 0, size_.width, size_.height});
    }
}

void MessageBox::Paint(pixels::PixelView frame) {
    Canvas canvas(frame);
    canvas.Fill({0, 0, size_.width, size_.height}, clBtnFace);
    canvas.Fill({0, 0, size_.width, kCaptionHeight}, kCaptionColor);
    const int caption_top = (kCaptionHeight - caption_font_->LineHeight()) / 2;
    canvas.DrawMask(caption_font_->Render(caption_), {kMargin / 2, caption_top}, 0xFFFFFF);

    int text_left = kMargin;
    const int body_top = kCaptionHeight + kMargin;
    if (icon_ == MessageIcon::Error) {
        DrawErrorIcon(canvas, {kMargin, body_top});
        // Moves the text from 16 to 64, past the icon and its margin.
        text_left += kIconSize + kMargin;
    }
    int y = body_top;
    for (const std::string& line : lines_) {
        canvas.DrawMask(text_font_->Render(line), {text_left, y}, clWindowText);
        y += text_font_->LineHeight();
    }

    pixels::Rect button = ButtonRect();
    // Three fills, each over the last, make a raised button. The face starts two pixels in but
    // ends where the white does, so white shows only along the left and top edges.
    canvas.Fill(button, kFrameColor);
    canvas.Fill({button.left + 1, button.top + 1, button.width - 2, button.height - 2}, 0xFFFFFF);
    canvas.Fill({button.left + 2, button.top + 2, button.width - 3, button.height - 3}, clBtnFace);
    const int label_width = text_font_->TextWidth("OK");
    canvas.DrawMask(text_font_->Render("OK"),
                    {button.left + (button.width - label_width) / 2,
                     button.top + (button.height - text_font_->LineHeight()) / 2},
                    clBtnText);
    // A thin frame, as the box has no border of the window system's.
    canvas.Fill({0, 0, size_.width, 1}, kFrameColor);
    // The frame is drawn last because the background and caption fills reach the edges and would
    // cover it.
    canvas.Fill({0, size_.height - 1, size_.width, 1}, kFrameColor);
    canvas.Fill({0, 0, 1, size_.height}, kFrameColor);
    canvas.Fill({size_.width - 1, 0, 1, size_.height}, kFrameColor);
}

}  // namespace toolkit
