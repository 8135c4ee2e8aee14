#pragma once

#include <optional>
#include <string>

#include "app/display_window.h"
#include "monitoring/health_figures.h"
#include "monitoring/observed_sound_output.h"
#include "monitoring/observed_window_system.h"
#include "platform/screen/panel_power.h"
#include "platform/system/file_publisher.h"
#include "platform/system/wall_clock.h"
#include "screen_sleep/opening_hours.h"
#include "toolkit/timer.h"

namespace app {

// What a site asks for: each part is off unless set (INFOSCREEN_METRICS_DIR,
// INFOSCREEN_THUMBNAIL, INFOSCREEN_THUMBNAIL_SECONDS, INFOSCREEN_HOURS).
struct HealthSettings {
    std::string metrics_folder;  // gets "infoscreen.prom"
    std::string thumbnail_path;
    int thumbnail_seconds = 60;
    std::optional<screen_sleep::OpeningHours> opening_hours;  // none: always awake
    // How long a call waits for a screen it woke; none: as long as the screen takes
    // (PanelPower::WakingTime).
    std::optional<platform::Millis> wake_lead;
};

// What the reporter reads besides the main window, and what it drives.
struct HealthServices {
    const platform::WallClock& wall_clock;
    const monitoring::ObservedWindowSystem& windows;
    monitoring::ObservedSoundOutput& sound;
    platform::PanelPower& panel;
    platform::FilePublisher& publisher;
};

class ScreenSleepDriver;

// The display's health for a fleet's monitoring:
//  - the metrics file, written every 10 s and at once when the mode or the sleep changes;
//    a picture that has not changed for a minute is put on screen again, so that the last
//    frame's time says the screen renders;
//  - a small JPEG of the frame on screen, every thumbnail_seconds, when the frame changed.
// Files are written by the publisher's thread: nothing here waits for the file system.
class HealthReporter {
  public:
    static constexpr platform::Millis kMetricsInterval = 10000;
    static constexpr platform::Millis kFrameRefreshInterval = 60000;
    static constexpr int kThumbnailWidth = 480;

    // Reports after each time `sleep` follows the schedule, which outlives the reporter.
    HealthReporter(DisplayWindow& form, ScreenSleepDriver& sleep, const HealthServices& services,
                   HealthSettings settings);
    ~HealthReporter();
    HealthReporter(const HealthReporter&) = delete;
    HealthReporter& operator=(const HealthReporter&) = delete;

  private:
    // The mode or the sleep may have changed: writes the metrics at once when either did.
    // Nothing is written before the first frame has reached the screen, so no file says that
    // none ever did.
    void Check(bool sleep_changed);
    void MetricsTick();
    monitoring::HealthFigures Figures();
    void WriteMetrics(const monitoring::HealthFigures& figures);
    void WriteThumbnail();
    double WallTimeOf(platform::Millis at) const;

    DisplayWindow& form_;
    HealthServices services_;
    HealthSettings settings_;
    ScreenSleepDriver& sleep_;
    toolkit::Timer metrics_timer_;
    toolkit::Timer thumbnail_timer_;
    double start_time_;

    std::optional<monitoring::ScreenActivity> written_activity_;
    std::uint64_t thumbnail_of_frame_ = 0;  // new frames presented when the last one was made
    std::uint64_t frames_presented_again_ = 0;
};

// The settings from the environment. A value that does not parse is logged
// and left unset: bad opening hours keep the screen awake, never dark.
HealthSettings HealthSettingsFromEnvironment();

}  // namespace app
