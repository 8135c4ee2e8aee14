/*
 * Works out the wanted state from the hour and the activity, and calls the panel only when it
 * differs from the last one applied.
 */
#include "monitoring/screen_sleep_schedule.h"

namespace monitoring {

bool ScreenSleepSchedule::Follow(ScreenActivity activity) {
    const bool open = !hours_ || hours_->IsOpen(wall_clock_.Local());
    const bool sleep = !open && activity == ScreenActivity::Slides;
    // An empty asleep_ equals neither value, so the first call passes.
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

}  // namespace monitoring
