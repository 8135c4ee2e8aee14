#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/timer.h"

namespace board {

enum class Mode { Slides, Text };

// The left edge of the picture view that is shown.
inline constexpr int kShownViewLeft = 20;
// The view that is not shown stands this far right of the screen's right edge.
inline constexpr int kHiddenViewMargin = 100;

// The views and timers whose states make up the display mode.
struct ModeParts {
    toolkit::Image& slide_view;
    toolkit::Image& frame_view;  // the frame picture around the board text
    toolkit::Label& board_text;
    toolkit::Timer& slide_timer;
    toolkit::Timer& text_mode_timeout;  // ends text mode
    std::function<int()> screen_width;  // read anew at every switch
};

// The display's mode: the slides, or the board text over the frame picture. The only place
// that moves the two picture views and starts and stops the slide timer and the text-mode
// timeout.
class DisplayMode {
  public:
    explicit DisplayMode(ModeParts parts) : parts_(std::move(parts)) {}

    Mode Current() const { return current_; }

    // The start-up's part: the slide view in place and the frame view off screen, as slide
    // mode has them, and the slides running, whatever the mode. A board text taken while the
    // settings box was open stays on, its timeout running, with the rotation started under it
    // (the views move back into text mode's places at the next board text or the return).
    void StartSlidesAtStartUp();
    // Slide view in place, frame view off screen, board text empty, slides running, timeout
    // stopped.
    void EnterSlides();
    // The frame view in the slide view's place showing `text`, slides stopped, the timeout
    // running. Entered again, the timeout keeps its phase.
    void EnterText(std::string text);
    // Text mode for what is left of a text's time (a text shown again after a restart): the
    // timeout ends it after `time_left`; the next text mode has the full time again.
    void EnterTextFor(std::string text, platform::Millis time_left);
    // Empties the board text and changes nothing else.
    void ClearText();
    // The screen has another width: the view that is not shown goes off it again.
    void FollowScreenWidth();

  private:
    void PlaceViewsForSlides();
    int HiddenViewLeft() const { return parts_.screen_width() + kHiddenViewMargin; }

    ModeParts parts_;
    Mode current_ = Mode::Slides;
    // The timeout's own interval while a shorter one runs.
    std::optional<std::uint32_t> full_timeout_;
};

}  // namespace board
