#pragma once

#include "toolkit/event_loop.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/panel.h"
#include "toolkit/timer.h"

namespace app {

// The display window's views, bottom to top.
struct DisplayViews {
    // Fills the window and holds every view; its bevel is the window's edge.
    toolkit::Panel panel;
    // "bg.jpg", behind everything, filling the panel.
    toolkit::Image background;
    // The slides; stands off screen in text mode.
    toolkit::Image slide;
    // "ramka.jpg": stands in the slide view's place in text mode, off screen otherwise.
    toolkit::Image frame;
    // "infoscreen" and the version, small, at the bottom left.
    toolkit::Label version;
    // The lines of the board file, centred, over the frame picture.
    toolkit::Label board_text;
};

// The display window's timers, all created stopped.
struct DisplayTimers {
    explicit DisplayTimers(toolkit::EventLoop& loop)
        : slide_turn(loop),
          slide_look_again(loop),
          board_poll(loop),
          call_poll(loop),
          text_mode_timeout(loop) {}

    // Turns the slides at the slide interval; stopped in text mode and until start-up set it.
    toolkit::Timer slide_turn;
    // Takes a turn again once its slide, found still being written, had a moment to settle.
    toolkit::Timer slide_look_again;
    toolkit::Timer board_poll;
    // Stopped while sounds play, so the next poll comes a full interval after the run.
    toolkit::Timer call_poll;
    // Ends text mode kTextModeMillis after it began.
    toolkit::Timer text_mode_timeout;
};

}  // namespace app
