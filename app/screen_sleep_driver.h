#pragma once

#include <functional>

#include "app/display_window.h"
#include "app/health_reporter.h"
#include "screen_sleep/screen_sleep_schedule.h"
#include "toolkit/timer.h"

namespace app {

// Drives the screen's sleep schedule (ScreenSleepSchedule): follows the opening hours and the
// display's activity at every poll, at every sound and every 30 s, and wakes a sleeping screen
// for a call, saying how long the call waits for it before its first sound (HDMI sound needs
// the picture).
class ScreenSleepDriver {
  public:
    static constexpr platform::Millis kScheduleInterval = 30000;

    // Uses the services' wall clock and panel, the settings' opening hours and wake lead.
    ScreenSleepDriver(DisplayWindow& form, const HealthServices& services,
                      const HealthSettings& settings);
    ~ScreenSleepDriver();
    ScreenSleepDriver(const ScreenSleepDriver&) = delete;
    ScreenSleepDriver& operator=(const ScreenSleepDriver&) = delete;

    // Called after every look at the schedule, with whether the screen slept or woke.
    void SetOnFollowed(std::function<void(bool changed)> handler) {
        on_followed_ = std::move(handler);
    }
    // Sleeps or wakes the screen as the hour and the display's activity say. First called
    // once the main window is on screen: the start applies the hour's state.
    void Follow();
    bool Asleep() const { return schedule_.Asleep(); }

  private:
    // A call is taken: wakes a sleeping screen; the time to wait before the first sound.
    platform::Millis WakeForCall();

    DisplayWindow& form_;
    monitoring::ObservedSoundOutput& sound_;
    platform::PanelPower& panel_;
    std::optional<platform::Millis> wake_lead_;
    screen_sleep::ScreenSleepSchedule schedule_;
    // Looks at the hour now and then; the schedule itself is the sleep schedule's.
    toolkit::Timer timer_;
    std::function<void(bool)> on_followed_;
};

}  // namespace app
