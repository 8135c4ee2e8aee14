#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/health_reporter.h"
#include "app/screen_sleep_driver.h"
#include "platform/system/file_publisher.h"
#include "tests/scenario/harness.h"

namespace scenario {
namespace {

// The calendar moves with the virtual clock from a given local time.
class FakeWallClock final : public platform::WallClock {
  public:
    FakeWallClock(const platform::Clock& clock, platform::LocalTime start)
        : clock_(clock), start_(start) {}
    double UnixSeconds() const override { return 1797350400.0 + double(clock_.Now()) / 1000; }
    void SetStart(platform::LocalTime start) { start_ = start; }
    platform::LocalTime Local() const override {
        const platform::Millis minutes =
            start_.weekday * 1440 + start_.minute + clock_.Now() / 60000;
        return {int(minutes / 1440 % 7), int(minutes % 1440)};
    }

  private:
    const platform::Clock& clock_;
    platform::LocalTime start_;
};

// Records when the screen was put to sleep (true) and woken (false).
class FakePanel final : public platform::PanelPower {
  public:
    explicit FakePanel(const platform::Clock& clock) : clock_(clock) {}
    void Sleep() override { changes.emplace_back(clock_.Now(), true); }
    void Wake() override { changes.emplace_back(clock_.Now(), false); }
    Millis WakingTime() const override { return waking_time; }
    std::vector<std::pair<Millis, bool>> changes;
    Millis waking_time = 0;

  private:
    const platform::Clock& clock_;
};

class Health : public Harness {
  protected:
    // Monday 19:59: the screen closes a minute after the start.
    FakeWallClock wall_clock{clock, {0, 19 * 60 + 59}};
    FakePanel panel{clock};
    monitoring::ObservedWindowSystem observed_windows{windows, clock};
    monitoring::ObservedSoundOutput observed_sound{sound};
    // The program's own application runs over the observed window system, as in main.
    toolkit::Application observed_app{clock, observed_windows, "infoscreen", {std::nullopt, this}};
    platform::FilePublisher publisher;
    std::unique_ptr<app::ScreenSleepDriver> sleep;
    std::unique_ptr<app::HealthReporter> reporter;

    // The health reporter and the sleep schedule's driver, made anew with these settings.
    void MakeHealth(const app::HealthSettings& settings) {
        reporter.reset();
        sleep.reset();
        const app::HealthServices services{wall_clock, observed_windows, observed_sound, panel,
                                           publisher};
        sleep = std::make_unique<app::ScreenSleepDriver>(*display, services, settings);
        reporter = std::make_unique<app::HealthReporter>(*display, *sleep, services, settings);
    }
    // ... and the schedule followed once, as the program does once the window is on screen.
    void StartHealth(const app::HealthSettings& settings) {
        MakeHealth(settings);
        sleep->Follow();
    }

    void SetUp() override {
        WriteDemo(10, {0xE00000, 0x00C000});
        std::filesystem::create_directory("metrics");
        app::HealthSettings settings;
        settings.metrics_folder = "metrics";
        settings.opening_hours = screen_sleep::OpeningHours::Parse("Mon-Sun 08:00-20:00");
        display = std::make_unique<app::DisplayWindow>(observed_app, observed_sound);
        MakeHealth(settings);
        display->Show();
        sleep->Follow();
    }
    // The window goes before the application it belongs to, which is ours, not the harness's.
    void TearDown() override {
        reporter.reset();
        sleep.reset();
        display.reset();
    }
    void RunUntil(Millis until) {
        windows.WakeAt(until);
        observed_app.Run([this, until] { return clock.Now() >= until; });
    }

    std::string Metrics() {
        publisher.Flush();
        std::ifstream file("metrics/infoscreen.prom");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool Says(const std::string& line) { return Metrics().find("\n" + line + "\n") != npos; }
    static constexpr auto npos = std::string::npos;
};

TEST_F(Health, SleepsOutsideTheHoursAndWakesForEveryRequest) {
    Drop(100000, "vivod.txt", "Талон A-015\r\n");
    Drop(300000, "call.txt", "0\r\n1\r\n");
    At(59999, [&] { EXPECT_TRUE(Says("infoscreen_asleep 0")); });
    At(60001, [&] {
        EXPECT_TRUE(Says("infoscreen_asleep 1"));
        EXPECT_TRUE(Says("infoscreen_mode{mode=\"slides\"} 1"));
    });
    At(100300, [&] {
        EXPECT_TRUE(TextMode());
        EXPECT_TRUE(Says("infoscreen_asleep 0"));
        EXPECT_TRUE(Says("infoscreen_mode{mode=\"text\"} 1"));
    });
    At(300500, [&] { EXPECT_TRUE(Says("infoscreen_mode{mode=\"announcing\"} 1")); });
    RunUntil(310000);
    // The start wakes the screen (it may have been left asleep); the hour is checked every 30 s; a
    // board text wakes the screen at its poll and sleeps it again when the slides come back 120 s
    // later; an announcement wakes it at its first sound and sleeps it when the run (two sounds of
    // 0.5 s, a second after each) is over.
    EXPECT_EQ(panel.changes, (std::vector<std::pair<Millis, bool>>{{0, false},
                                                                   {60000, true},
                                                                   {100000, false},
                                                                   {220000, true},
                                                                   {300000, false},
                                                                   {303000, true}}));
    ASSERT_EQ(sound.played.size(), 2u);  // played at night all the same
    const std::string text = Metrics();
    for (const char* line : {"infoscreen_asleep 1", "infoscreen_mode{mode=\"slides\"} 1",
                             "infoscreen_requests_total{file=\"board\",outcome=\"taken\"} 1",
                             "infoscreen_requests_total{file=\"call\",outcome=\"taken\"} 1",
                             "infoscreen_sounds_played_total 2"}) {
        EXPECT_NE(text.find(std::string("\n") + line + "\n"), npos) << line << "\n" << text;
    }
}

TEST_F(Health, AnUnchangedPictureIsPutOnScreenAgainEveryMinute) {
    std::filesystem::remove_all("img");  // no slides: nothing changes on screen
    wall_clock.SetStart({0, 10 * 60});   // open all along
    At(65000, [&] { EXPECT_TRUE(Says("infoscreen_frames_presented_total 2")) << Metrics(); });
    RunUntil(75000);
    // The last frame was drawn at the first slide tick (10 s); the metrics tick at 70 s found
    // it a minute old and put it out again.
    EXPECT_TRUE(Says("infoscreen_last_frame_timestamp_seconds 1797350470")) << Metrics();
    EXPECT_TRUE(Says("infoscreen_frames_presented_total 3")) << Metrics();
}

// A restart at night leaves the screen asleep however the last run left it, and the morning
// wakes it: the start applies the hour's state by the same calls as a boundary.
TEST_F(Health, TheStartAppliesTheHoursState) {
    ASSERT_EQ(panel.changes, (std::vector<std::pair<Millis, bool>>{{0, false}}));
    panel.changes.clear();
    wall_clock.SetStart({1, 7 * 60 + 59});  // Tuesday 07:59: a minute before opening
    StartHealth(app::HealthSettings{
        "metrics", "", 60, screen_sleep::OpeningHours::Parse("Mon-Sun 08:00-20:00"), std::nullopt});
    RunUntil(61000);
    EXPECT_EQ(panel.changes, (std::vector<std::pair<Millis, bool>>{{0, true}, {60000, false}}));
}

// HDMI sound travels in the picture's signal: a call that finds the screen asleep wakes it and
// waits for it (as long as the screen takes, or INFOSCREEN_WAKE_LEAD_SECONDS) before its first
// sound; the rest keeps its pace. A call in the opening hours starts at once.
TEST_F(Health, ACallWaitsForTheScreenItWoke) {
    struct Case {
        const char* what;
        int hour;
        std::optional<Millis> wake_lead;
        Millis first_sound_at;  // after the call was dropped
    };
    const Case cases[] = {
        {"asleep, a TV out of CEC standby", 22, std::nullopt, 3000},
        {"asleep, the lead set", 22, 1000, 1000},
        {"asleep, no lead", 22, 0, 0},
        {"awake", 10, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wall_clock.SetStart({0, c.hour * 60 - int(clock.Now() / 60000)});
        panel.waking_time = 3000;
        app::HealthSettings settings;
        settings.opening_hours = screen_sleep::OpeningHours::Parse("Mon-Sun 08:00-20:00");
        settings.wake_lead = c.wake_lead;
        StartHealth(settings);
        const Millis dropped = clock.Now() + 1000;
        sound.played.clear();
        Drop(dropped, "call.txt", "0\r\n1\r\n");
        RunUntil(dropped + 10000);
        ASSERT_EQ(sound.played.size(), 2u);
        EXPECT_EQ(sound.played[0].second - dropped, c.first_sound_at);
        EXPECT_EQ(sound.played[1].second - sound.played[0].second, 1500);  // 0.5 s, then 1 s
    }
}

// The first metrics file is written right after the first frame reached the screen, so a
// fleet never reads a file that says no frame was ever shown.
TEST_F(Health, TheFirstFileWaitsForTheFirstFrame) {
    EXPECT_FALSE(std::filesystem::exists("metrics/infoscreen.prom"));
    At(250, [&] {
        const std::string text = Metrics();
        EXPECT_NE(text.find("\ninfoscreen_last_frame_timestamp_seconds 17973504"), npos) << text;
    });
    RunUntil(300);
}

// Sounds that no device played are failures, not plays; the call goes on at its pace.
TEST_F(Health, SoundsNobodyHeardAreCountedAsFailures) {
    sound.device_up = false;
    Drop(1000, "call.txt", "0\r\n1\r\n");
    RunUntil(12000);
    EXPECT_EQ(sound.played.size(), 2u);
    EXPECT_TRUE(Says("infoscreen_sounds_played_total 0")) << Metrics();
    EXPECT_TRUE(Says("infoscreen_sound_failures_total 2")) << Metrics();
    EXPECT_TRUE(Says("infoscreen_sound_device_up 0")) << Metrics();
    sound.device_up = true;
    Drop(13000, "call.txt", "0\r\n");
    RunUntil(22000);
    EXPECT_TRUE(Says("infoscreen_sounds_played_total 1")) << Metrics();
    EXPECT_TRUE(Says("infoscreen_sound_device_up 1")) << Metrics();
}

TEST_F(Health, CountsSlidesAndWritesEveryTenSeconds) {
    At(25000, [&] {
        // Written at 20 s: two slide ticks (10 s, 20 s) had shown both slides.
        EXPECT_TRUE(Says("infoscreen_slides_shown_total 2"));
        EXPECT_TRUE(Says("infoscreen_start_time_seconds 1797350400"));
    });
    RunUntil(26000);
}

}  // namespace
}  // namespace scenario
