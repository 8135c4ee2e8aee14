#pragma once

#include <functional>

#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/timer.h"

namespace board {

// The parts of the main window that make up the display mode: no variable holds the mode,
// it is the joint state of these.
struct DisplayParts {
    toolkit::Image& Image1;  // slide view
    toolkit::Image& Image2;  // frame view
    toolkit::Label& Label3;  // board text
    toolkit::Label& Label4;
    toolkit::Timer& Timer1;            // slides
    toolkit::Timer& Timer4;            // return from text mode
    std::function<int()> ScreenWidth;  // read anew at every use
};

// Slide view in place, frame view off screen, labels empty, slides running, Timer4 stopped.
void EnterSlideMode(DisplayParts& parts);
// Timer4 running, slides stopped, frame view in the slide view's place.
void EnterTextMode(DisplayParts& parts);

}  // namespace board
