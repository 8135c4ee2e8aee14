#include "board/display_mode.h"

namespace board {

void DisplayMode::PlaceViewsForSlides() {
    parts_.slide_view.SetLeft(kShownViewLeft);
    parts_.frame_view.SetLeft(HiddenViewLeft());
}

void DisplayMode::StartSlidesAtStartUp() {
    PlaceViewsForSlides();
    parts_.slide_timer.Start();
}

void DisplayMode::EnterSlides() {
    ClearText();
    PlaceViewsForSlides();
    // Back from text mode the slides start a fresh full interval (the timer was stopped); an
    // "@" in slide mode leaves the running countdown in its phase.
    parts_.slide_timer.Start();
    parts_.text_mode_timeout.Stop();
    if (full_timeout_) {
        parts_.text_mode_timeout.SetInterval(*full_timeout_);
        full_timeout_.reset();
    }
    current_ = Mode::Slides;
}

void DisplayMode::EnterTextFor(std::string text, platform::Millis time_left) {
    if (!full_timeout_) {
        full_timeout_ = parts_.text_mode_timeout.Interval();
    }
    parts_.text_mode_timeout.SetInterval(std::uint32_t(time_left));
    EnterText(std::move(text));
}

void DisplayMode::EnterText(std::string text) {
    // A second text in text mode keeps the running timeout's phase: 120 s from the first.
    parts_.text_mode_timeout.Start();
    parts_.slide_timer.Stop();
    parts_.frame_view.SetLeft(kShownViewLeft);
    parts_.slide_view.SetLeft(HiddenViewLeft());
    parts_.board_text.SetCaption(std::move(text));
    current_ = Mode::Text;
}

void DisplayMode::FollowScreenWidth() {
    toolkit::Image& hidden = current_ == Mode::Text ? parts_.slide_view : parts_.frame_view;
    hidden.SetLeft(HiddenViewLeft());
}

void DisplayMode::ClearText() {
    parts_.board_text.SetCaption("");
}

}  // namespace board
