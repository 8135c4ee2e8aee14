/*
 * Combines the opening hours with what the screen shows, and calls the panel only when the outcome
 * changes.
 */
#include "screen_sleep/screen_sleep_schedule.h"

namespace screen_sleep {

bool ScreenSleepSchedule::Follow(monitoring::ScreenActivity activity) {
    const bool open = !hours_ || hours_->IsOpen(wall_clock_.Local());
    const bool sleep = !open && activity == monitoring::ScreenActivity::Slides;
    // An empty asleep_ equals neither true nor false, so the first call gets past this test.
    if (asleep_ == sleep) {
        return false;
    }
    asleep_ = sleep;
    if (sleep) {
        panel_.Sleep();
    } else {
        panel_.Wake();
    }
    return true;
}

}  // namespace screen_sleep
