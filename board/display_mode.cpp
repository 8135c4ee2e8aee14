#include "board/display_mode.h"

namespace board {

void DisplayMode::PlaceViewsForSlides() {
    parts_.slide_view.SetLeft(kShownViewLeft);
    parts_.frame_view.SetLeft(HiddenViewLeft());
}

void DisplayMode::StartSlidesAtStartUp() {
    PlaceViewsForSlides();
    parts_.slide_timer.SetEnabled(true);
}

void DisplayMode::EnterSlides() {
    ClearText();
    PlaceViewsForSlides();
    parts_.slide_timer.SetEnabled(true);
    parts_.text_mode_timeout.SetEnabled(false);
    current_ = Mode::Slides;
}

void DisplayMode::EnterText(std::string text) {
    parts_.text_mode_timeout.SetEnabled(true);
    parts_.slide_timer.SetEnabled(false);
    parts_.frame_view.SetLeft(kShownViewLeft);
    parts_.slide_view.SetLeft(HiddenViewLeft());
    parts_.board_text.SetCaption(std::move(text));
    current_ = Mode::Text;
}

void DisplayMode::ClearText() {
    parts_.board_text.SetCaption("");
}

}  // namespace board
