/*
 * Checks how the health settings are read from environment variables: what stands when none is
 * set, what good values give, and how bad ones are reported on stderr. Each case sets its
 * variables first, as HealthSettingsFromEnvironment reads them when called. The environment
 * belongs to the whole process, so the fixture unsets them after each case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/health_reporter.h"

namespace app {
namespace {

// The settings come from the environment; each case sets what it needs and clears it after.
class HealthSettingsFromTheEnvironment : public ::testing::Test {
  protected:
    // Runs even when an ASSERT has ended the case early. A variable that a new case sets must join
    // this list, or its value leaks into later cases.
    void TearDown() override {
        for (const char* name :
             {"INFOSCREEN_METRICS_DIR", "INFOSCREEN_THUMBNAIL", "INFOSCREEN_THUMBNAIL_SECONDS",
              "INFOSCREEN_HOURS", "INFOSCREEN_WAKE_LEAD_SECONDS"}) {
            ::unsetenv(name);
        }
    }
};

TEST_F(HealthSettingsFromTheEnvironment, EverythingOffUnlessSet) {
    const HealthSettings settings = HealthSettingsFromEnvironment();
    EXPECT_TRUE(settings.metrics_folder.empty());
    EXPECT_TRUE(settings.thumbnail_path.empty());
    EXPECT_EQ(settings.thumbnail_seconds, 60);
    EXPECT_FALSE(settings.opening_hours);
    EXPECT_FALSE(settings.wake_lead);  // as long as the screen takes
}

TEST_F(HealthSettingsFromTheEnvironment, TheWakeLeadIsWholeSecondsFromZeroToThirty) {
    const std::pair<const char*, std::optional<platform::Millis>> cases[] = {
        {"0", 0},
        {"3", 3000},
        {"30", 30000},
        {"31", std::nullopt},
        {"-1", std::nullopt},
        {"1.5", std::nullopt},
        {"soon", std::nullopt}};
    for (const auto& [text, lead] : cases) {
        ::setenv("INFOSCREEN_WAKE_LEAD_SECONDS", text, 1);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(HealthSettingsFromEnvironment().wake_lead, lead) << text;
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The variable is named on stderr exactly when no lead results: "31" is reported, while
        // "0" is not, since an optional holding 0 still counts as set.
        EXPECT_EQ(said.find("INFOSCREEN_WAKE_LEAD_SECONDS") != std::string::npos, !lead) << said;
    }
}

TEST_F(HealthSettingsFromTheEnvironment, BadValuesAreNamedAndLeaveTheScreenAwake) {
    ::setenv("INFOSCREEN_HOURS", "Mon-Fri 08:00-20:00, Sa 09:00-15:00", 1);
    ::setenv("INFOSCREEN_THUMBNAIL_SECONDS", "soon", 1);
    ::testing::internal::CaptureStderr();
    const HealthSettings settings = HealthSettingsFromEnvironment();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(settings.opening_hours);
    EXPECT_EQ(settings.thumbnail_seconds, 60);
    // The message quotes the entry that fails, "Sa", not the good one before it; one bad entry
    // leaves no opening hours at all.
    EXPECT_NE(said.find("INFOSCREEN_HOURS does not parse at \"Sa 09:00-15:00\""), std::string::npos)
        << said;
    EXPECT_NE(said.find("the screen stays awake"), std::string::npos) << said;
    EXPECT_NE(said.find("INFOSCREEN_THUMBNAIL_SECONDS"), std::string::npos) << said;
}

TEST_F(HealthSettingsFromTheEnvironment, GoodValues) {
    ::setenv("INFOSCREEN_METRICS_DIR", "/var/lib/infoscreen-metrics", 1);
    ::setenv("INFOSCREEN_THUMBNAIL", "/var/lib/infoscreen/screen.jpg", 1);
    ::setenv("INFOSCREEN_THUMBNAIL_SECONDS", "15", 1);
    ::setenv("INFOSCREEN_HOURS", "Sat 09:00-15:00", 1);
    const HealthSettings settings = HealthSettingsFromEnvironment();
    EXPECT_EQ(settings.metrics_folder, "/var/lib/infoscreen-metrics");
    EXPECT_EQ(settings.thumbnail_path, "/var/lib/infoscreen/screen.jpg");
    EXPECT_EQ(settings.thumbnail_seconds, 15);
    ASSERT_TRUE(settings.opening_hours);
    // Weekdays count from Monday as 0, so 5 is Saturday; minute 600 lies between 540 (09:00) and
    // 900 (15:00).
    EXPECT_TRUE(settings.opening_hours->IsOpen({5, 10 * 60}));
    EXPECT_FALSE(settings.opening_hours->IsOpen({4, 10 * 60}));
}

}  // namespace
}  // namespace app
