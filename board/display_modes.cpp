/*
 * Each function sets both picture positions and both timers, since together they are the mode;
 * only the return to slides touches the captions, emptying both.
 */
#include "board/display_modes.h"

namespace board {

void EnterSlideMode(DisplayParts& parts) {
    parts.Label3.SetCaption("");
    parts.Label4.SetCaption("");
    parts.Image1.SetLeft(20);
    parts.Image2.SetLeft(parts.ScreenWidth() + 100);
    parts.Timer1.SetEnabled(true);
    parts.Timer4.SetEnabled(false);
}

void EnterTextMode(DisplayParts& parts) {
    parts.Timer4.SetEnabled(true);
    parts.Timer1.SetEnabled(false);
    parts.Image2.SetLeft(20);
    parts.Image1.SetLeft(parts.ScreenWidth() + 100);
}

}  // namespace board
