#pragma once

#include <optional>
#include <utility>

#include "monitoring/health_figures.h"
#include "platform/screen/panel_power.h"
#include "platform/system/wall_clock.h"
#include "screen_sleep/opening_hours.h"

namespace screen_sleep {

// Puts the screen to sleep outside the opening hours while the slides run. A board text or an
// announcement wakes it for as long as it lasts: requests are taken at any hour. Without
// opening hours the screen is always awake.
class ScreenSleepSchedule {
  public:
    ScreenSleepSchedule(std::optional<OpeningHours> hours, const platform::WallClock& wall_clock,
                        platform::PanelPower& panel)
        : hours_(std::move(hours)), wall_clock_(wall_clock), panel_(panel) {}

    // Sleeps or wakes the screen as the hour and what it shows say; true when that changed. The
    // first call always applies its state, whatever the screen was left in (a restart at
    // night, a TV in standby at opening time).
    bool Follow(monitoring::ScreenActivity activity);
    bool Asleep() const { return asleep_.value_or(false); }
    // True when there are hours to follow, and so the hour is worth looking at now and then.
    bool HasHours() const { return hours_.has_value(); }

  private:
    std::optional<OpeningHours> hours_;
    const platform::WallClock& wall_clock_;
    platform::PanelPower& panel_;
    std::optional<bool> asleep_;  // none before the first call
};

}  // namespace screen_sleep
