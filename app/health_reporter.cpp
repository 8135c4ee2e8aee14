/*
 * Publishes the display's health as a metrics text and a JPEG thumbnail, and reads from the
 * environment which of them are wanted. Two timers on the application's loop give the regular
 * writes, while the sleep driver calls Check after each look at its schedule, for changes that
 * should not wait for a tick. Every metrics write goes through WriteMetrics, which remembers the
 * activity reported; Check compares against that, and finds it empty until the first frame has
 * been reported. Times are measured on the loop's clock and turned into wall time only for the
 * figures.
 */
#include "app/health_reporter.h"

#include <exception>
#include <utility>

#include "app/screen_sleep_driver.h"
#include "app/version.h"
#include "monitoring/thumbnail.h"
#include "platform/jpeg/jpeg_encoder.h"
#include "platform/system/log.h"
#include "platform/system/process.h"

namespace app {
namespace {

std::vector<std::uint8_t> BytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

}  // namespace

HealthReporter::HealthReporter(DisplayWindow& form, ScreenSleepDriver& sleep,
                               const HealthServices& services, HealthSettings settings)
    : form_(form),
      services_(services),
      settings_(std::move(settings)),
      sleep_(sleep),
      metrics_timer_(form.App().Loop()),
      thumbnail_timer_(form.App().Loop()),
      start_time_(services.wall_clock.UnixSeconds()) {
    sleep_.SetOnFollowed([this](bool changed) { Check(changed); });
    if (!settings_.metrics_folder.empty()) {
        metrics_timer_.SetInterval(kMetricsInterval);
        metrics_timer_.SetOnTimer([this] { MetricsTick(); });
        metrics_timer_.Start();
    }
    if (!settings_.thumbnail_path.empty()) {
        // Converted before multiplying, so the product is computed in Millis: 60 seconds give
        // 60000.
        thumbnail_timer_.SetInterval(platform::Millis(settings_.thumbnail_seconds) * 1000);
        thumbnail_timer_.SetOnTimer([this] { WriteThumbnail(); });
        thumbnail_timer_.Start();
    }
}

HealthReporter::~HealthReporter() {
    // The handler holds this object's address and the driver lives longer, so it must be taken
    // back here.
    sleep_.SetOnFollowed(nullptr);
}

void HealthReporter::Check(bool sleep_changed) {
    // Called at every poll: only the mode is looked at here.
    const monitoring::ScreenActivity activity = form_.Activity();
    // Leaves written_activity_ empty, so the first check after a frame still counts as the first
    // report.
    if (!services_.windows.LastFrameAt()) {
        return;
    }
    if (!written_activity_) {
        // The first frame is on screen: the fleet sees it at once, not a period later.
        WriteThumbnail();
    }
    // An empty written_activity_ differs from any activity, so the first report writes the metrics
    // as well.
    if (sleep_changed || written_activity_ != activity) {
        WriteMetrics(Figures());
    }
}

void HealthReporter::MetricsTick() {
    // A screen whose picture does not change still shows that it renders: the frame goes to
    // the screen again once a minute, which a fleet's "no frame" alert relies on.
    const auto last_frame = services_.windows.LastFrameAt();
    // A sleeping screen is left alone. With ticks every 10 s, a frame 55 s old waits for the next
    // tick and is presented again at 65 s. This comes before Figures() so that the same write can
    // report it.
    if (!sleep_.Asleep() && last_frame &&
        form_.App().Loop().Now() - *last_frame >= kFrameRefreshInterval) {
        form_.PresentAgain();
        ++frames_presented_again_;
    }
    WriteMetrics(Figures());
}

monitoring::HealthFigures HealthReporter::Figures() {
    monitoring::HealthFigures figures;
    figures.version = kVersion;
    figures.start_time = start_time_;
    // Nothing below assigns the activity, which WriteMetrics stores for Check; that is left to the
    // window here.
    form_.FillHealthFigures(figures);
    figures.asleep_on_schedule = sleep_.Asleep();
    figures.frames_presented = services_.windows.FramesPresented();
    if (auto at = services_.windows.LastFrameAt()) {
        figures.last_frame_time = WallTimeOf(*at);
    }
    if (auto at = services_.windows.LastWakeUpAt()) {
        figures.last_loop_wakeup_time = WallTimeOf(*at);
    }
    figures.sounds_played = services_.sound.SoundsPlayed();
    figures.sound_failures = services_.sound.SoundFailures();
    figures.sound_device_up = services_.sound.DeviceUp();
    const platform::ScreenState screen = services_.windows.Screen();
    figures.screen_lit = screen.lit;
    figures.screen_size = screen.size;
    figures.error_reports = form_.App().ReportsShown();
    return figures;
}

void HealthReporter::WriteMetrics(const monitoring::HealthFigures& figures) {
    if (!services_.windows.LastFrameAt()) {
        return;  // see Check: the first file waits for the first frame
    }
    // Remembered even without a metrics folder: otherwise Check would take each poll for the first
    // report and call WriteThumbnail every time.
    written_activity_ = figures.activity;
    if (settings_.metrics_folder.empty()) {
        return;
    }
    services_.publisher.Publish(settings_.metrics_folder + "/infoscreen.prom",
                                BytesOf(monitoring::MetricsText(figures)));
}

void HealthReporter::WriteThumbnail() {
    // Frames put on screen again show nothing new; a thumbnail that could not be written is
    // tried again all the same.
    const std::uint64_t frames = services_.windows.FramesPresented() - frames_presented_again_;
    // With 12 frames presented, 3 of them repeats, the count is 9, and a thumbnail made at 9 is
    // still current. Before any frame both counts are 0, so normally nothing is made. The
    // publisher writes on its own thread, so a failed write shows up only at a later call.
    const bool written = frames == thumbnail_of_frame_ &&
                         !services_.publisher.LastWriteFailed(settings_.thumbnail_path);
    if (settings_.thumbnail_path.empty() || written || form_.Frame().pixels == nullptr) {
        return;  // the screen shows what the last thumbnail shows
    }
    // Noted before encoding, so a frame that cannot be encoded is not tried again at every turn,
    // unless the last write failed too.
    thumbnail_of_frame_ = frames;
    try {
        services_.publisher.Publish(
            settings_.thumbnail_path,
            platform::EncodeJpeg(monitoring::Thumbnail(form_.Frame(), kThumbnailWidth), 80));
    } catch (const std::exception& error) {
        platform::LogLine(std::string("cannot make the screen's thumbnail: ") + error.what());
    }
}

// Takes the moment's age on the loop's clock off the present wall time: at 72500 with the loop at
// 75000 gives 2.5 seconds ago. The result follows the wall clock as it is set now.
double HealthReporter::WallTimeOf(platform::Millis at) const {
    const platform::Millis ago = form_.App().Loop().Now() - at;
    return services_.wall_clock.UnixSeconds() - double(ago) / 1000.0;
}

namespace {
// A call waits no longer than this for the screen: its sounds matter more than the picture.
constexpr int kLongestWakeLeadSeconds = 30;
}  // namespace

HealthSettings HealthSettingsFromEnvironment() {
    HealthSettings settings;
    settings.metrics_folder = platform::EnvironmentText("INFOSCREEN_METRICS_DIR");
    settings.thumbnail_path = platform::EnvironmentText("INFOSCREEN_THUMBNAIL");
    // Tested first so that an unset variable keeps the default without a log line.
    if (!platform::EnvironmentText("INFOSCREEN_THUMBNAIL_SECONDS").empty()) {
        if (auto seconds =
                platform::PositiveSecondsFromEnvironment("INFOSCREEN_THUMBNAIL_SECONDS")) {
            settings.thumbnail_seconds = *seconds;
        } else {
            platform::LogLine(
                "INFOSCREEN_THUMBNAIL_SECONDS is no whole number of seconds above "
                "zero: a thumbnail every 60 s");
        }
    }
    if (const std::string lead = platform::EnvironmentText("INFOSCREEN_WAKE_LEAD_SECONDS");
        !lead.empty()) {
        // Zero is a valid lead but not a positive number, so it is recognised by its text. It
        // means no wait, unlike an empty wake_lead, which waits as long as the screen takes.
        const std::optional<int> seconds =
            lead == "0" ? std::optional<int>(0)
                        : platform::PositiveSecondsFromEnvironment("INFOSCREEN_WAKE_LEAD_SECONDS");
        // 30 is accepted and becomes 30000 ms; 31 is logged and leaves wake_lead empty.
        if (seconds && *seconds <= kLongestWakeLeadSeconds) {
            settings.wake_lead = platform::Millis(*seconds) * 1000;
        } else {
            platform::LogLine(
                "INFOSCREEN_WAKE_LEAD_SECONDS is no whole number of seconds from 0 to " +
                std::to_string(kLongestWakeLeadSeconds) +
                ": a call waits as long as the screen takes to wake");
        }
    }
    const std::string hours = platform::EnvironmentText("INFOSCREEN_HOURS");
    if (!hours.empty()) {
        try {
            // When Parse throws, the assignment never happens and opening_hours stays empty, which
            // means always awake.
            settings.opening_hours = screen_sleep::OpeningHours::Parse(hours);
        } catch (const std::exception& error) {
            platform::LogLine(std::string("INFOSCREEN_HOURS does not parse at ") + error.what() +
                              "; the screen stays awake");
        }
    }
    return settings;
}

}  // namespace app
