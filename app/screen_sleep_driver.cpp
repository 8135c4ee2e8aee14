/*
 * Passes each display tick, sound start, call and timer tick to the sleep schedule, then tells the
 * handler whether the screen's state changed.
 */
#include "app/screen_sleep_driver.h"

namespace app {

ScreenSleepDriver::ScreenSleepDriver(DisplayWindow& form, const HealthServices& services,
                                     const HealthSettings& settings)
    : form_(form),
      sound_(services.sound),
      panel_(services.panel),
      wake_lead_(settings.wake_lead),
      schedule_(settings.opening_hours, services.wall_clock, services.panel),
      timer_(form.App().Loop()) {
    form_.SetOnDisplayTick([this] { Follow(); });
    form_.SetBeforeCall([this] { return WakeForCall(); });
    sound_.SetOnStart([this] { Follow(); });
    // Without opening hours there is no hour to watch, so the timer stays off.
    if (schedule_.HasHours()) {
        timer_.SetInterval(kScheduleInterval);
        timer_.SetOnTimer([this] { Follow(); });
        timer_.Start();
    }
}

ScreenSleepDriver::~ScreenSleepDriver() {
    form_.SetOnDisplayTick(nullptr);
    form_.SetBeforeCall(nullptr);
    sound_.SetOnStart(nullptr);
}

void ScreenSleepDriver::Follow() {
    // Called at every poll: only the mode and the hour are looked at here.
    const bool changed = schedule_.Follow(form_.Activity());
    if (on_followed_) {
        on_followed_(changed);
    }
}

platform::Millis ScreenSleepDriver::WakeForCall() {
    // Read before Follow, which may wake the screen. Only a change from asleep to awake makes the
    // call wait; a wake lead of 0 is kept, not replaced by the panel's time.
    const bool was_asleep = schedule_.Asleep();
    Follow();
    if (!was_asleep || schedule_.Asleep()) {
        return 0;
    }
    return wake_lead_.value_or(panel_.WakingTime());
}

}  // namespace app
