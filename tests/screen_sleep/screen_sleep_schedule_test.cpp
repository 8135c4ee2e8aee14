/*
 * Drives the schedule with a clock that moves only when a test sets it and a panel that writes
 * down each command. Follow's return value says whether a command was sent, and the recorded list
 * shows which ones, in order. The schedule remembers the state it last applied, so an expectation
 * depends on the Follow calls before it.
 */
#include "screen_sleep/screen_sleep_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace screen_sleep {
namespace {

struct StoppedWallClock final : platform::WallClock {
    platform::LocalTime now;
    double UnixSeconds() const override { return 0; }
    platform::LocalTime Local() const override { return now; }
};

struct RecordingPanel final : platform::PanelPower {
    std::vector<std::string> calls;
    void Sleep() override { calls.push_back("sleep"); }
    void Wake() override { calls.push_back("wake"); }
};

// Day 0 is Monday and minutes count from midnight: 720 lies within 08:00-20:00 (480 to 1200), 1320
// after it.
constexpr platform::LocalTime kOpen{0, 12 * 60};
constexpr platform::LocalTime kClosed{0, 22 * 60};

// Asleep only while closed and showing slides; the first look always applies its state, later
// ones only a change.
TEST(ScreenSleepSchedule, SleepsOnlyOverSlidesOutsideTheHours) {
    StoppedWallClock wall_clock;
    RecordingPanel panel;
    ScreenSleepSchedule schedule(OpeningHours::Parse("Mon-Fri 08:00-20:00"), wall_clock, panel);
    wall_clock.now = kOpen;
    EXPECT_TRUE(schedule.Follow(monitoring::ScreenActivity::Slides));  // awake, applied once
    EXPECT_FALSE(schedule.Follow(monitoring::ScreenActivity::Slides));
    wall_clock.now = kClosed;
    EXPECT_TRUE(schedule.Follow(monitoring::ScreenActivity::Slides));
    EXPECT_TRUE(schedule.Asleep());
    EXPECT_TRUE(schedule.Follow(monitoring::ScreenActivity::Text));  // a board text wakes it
    EXPECT_FALSE(schedule.Follow(monitoring::ScreenActivity::Announcing));
    EXPECT_TRUE(schedule.Follow(monitoring::ScreenActivity::Slides));
    wall_clock.now = kOpen;
    EXPECT_TRUE(schedule.Follow(monitoring::ScreenActivity::Slides));
    EXPECT_FALSE(schedule.Asleep());
    // Seven Follow calls leave five commands, because the two that returned false add none.
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"wake", "sleep", "wake", "sleep", "wake"}));
}

TEST(ScreenSleepSchedule, WithoutHoursTheScreenStaysAwake) {
    StoppedWallClock wall_clock;
    wall_clock.now = kClosed;
    RecordingPanel panel;
    // Slides at this hour would mean sleep under the hours of the test above; without hours the
    // first look still sends one wake.
    ScreenSleepSchedule schedule(std::nullopt, wall_clock, panel);
    EXPECT_FALSE(schedule.HasHours());
    EXPECT_TRUE(schedule.Follow(monitoring::ScreenActivity::Slides));
    EXPECT_FALSE(schedule.Follow(monitoring::ScreenActivity::Slides));
    EXPECT_FALSE(schedule.Asleep());
    EXPECT_EQ(panel.calls, std::vector<std::string>{"wake"});
}

}  // namespace
}  // namespace screen_sleep
