#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pixels/bitmap.h"
#include "platform/screen/font.h"
#include "toolkit/application.h"
#include "toolkit/timer.h"
#include "toolkit/window_client.h"

namespace toolkit {

// A modal message box drawn by us in a small window of its own, centred on the screen: the
// caption, an optional error icon, the text and one OK button. Closed by a click on OK, by
// Enter, Space or Escape, or by the window system's close request. Its nested event loop keeps
// the timers ticking while it is open.
class MessageBox final : public WindowClient {
  public:
    // With close_after, the box closes by itself that many milliseconds after it opened.
    MessageBox(Application& app, std::string text, std::string caption, MessageIcon icon,
               std::optional<platform::Millis> close_after = std::nullopt);
    ~MessageBox() override;
    MessageBox(const MessageBox&) = delete;
    MessageBox& operator=(const MessageBox&) = delete;

    // Shows the box and returns when it is closed or the program ends. Once only, and never
    // while the loop waits without ticks: both throw std::logic_error, in every build.
    void ShowModal();

    void HandleEvent(const platform::WindowEvent& event) override;
    void PaintIfNeeded() override;

  private:
    void Layout();
    void Paint(pixels::PixelView frame);
    pixels::Rect ButtonRect() const;

    Application& app_;
    std::vector<std::string> lines_;  // UTF-8
    std::string caption_;
    MessageIcon icon_;
    std::shared_ptr<const platform::Font> text_font_;
    std::shared_ptr<const platform::Font> caption_font_;
    pixels::Size size_;
    platform::WindowId window_ = 0;
    bool dirty_ = true;
    bool button_down_ = false;
    bool closed_ = false;
    bool shown_ = false;
    Timer close_timer_;
};

}  // namespace toolkit
