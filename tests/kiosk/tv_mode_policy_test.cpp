/*
 * Hands TvModePolicy made-up lists of outputs and checks the two parts of each decision: the
 * lighting to set, if there is one, and the lines to say. After Decide the test plays the caller
 * and reports what came of a lighting through Shown or Rejected. Later decisions depend on that
 * report and on the outputs seen before, so the order of calls in a test is part of what it
 * checks.
 */
#include "kiosk/tv_mode_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiosk {
namespace {

using platform::OutputState;
using platform::Turn;

// A connected TV. The mode argument counts only with lit: Tv("HDMI-1", "1920x1080", true,
// "1280x720") shows 1280x720, the same call without the last argument shows 1920x1080, and a dark
// TV has an empty mode.
OutputState Tv(const std::string& name, const std::string& preferred, bool lit = false,
               const std::string& mode = "") {
    OutputState output;
    output.name = name;
    output.connected = true;
    output.lit = lit;
    output.mode = lit ? (mode.empty() ? preferred : mode) : "";
    output.preferred = preferred;
    // The MODE rows depend on this list: 1280x720 must be in it, 800x600 must not, and the line
    // about a mode not offered is expected to name all three in this order.
    output.modes = {preferred, "1280x720", "1024x768"};
    return output;
}

// Only the name is set; the tests count on OutputState's defaults to mean nothing plugged in.
OutputState Unplugged(const std::string& name) {
    OutputState output;
    output.name = name;
    return output;
}

// Looks for a part of a line, so a test pins the telling words and not the whole wording. Without
// lines it is false, even for an empty part.
bool Said(const TvModePolicy::Step& step, const std::string& part) {
    for (const std::string& line : step.lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(TvModePolicy, AtTheStartTheChosenOutputGetsItsMode) {
    struct Case {
        const char* what;
        TvSettings settings;
        std::vector<OutputState> outputs;
        // nullopt expects the outputs to be left as they are, both when the picture is already
        // right and when there is no TV to light.
        std::optional<Lighting> light;
        // Empty means the row doesn't check the lines, not that none may be said.
        const char* line;
    };
    const Case cases[] = {
        {"a dark TV gets its preferred mode",
         {},
         {Unplugged("DP-1"), Tv("HDMI-1", "1920x1080")},
         Lighting{"HDMI-1", "1920x1080", Turn::Normal},
         ""},
        {"a TV lit as wanted is left alone",
         {},
         {Tv("HDMI-1", "1920x1080", true)},
         std::nullopt,
         "the TV on HDMI-1 shows 1920x1080"},
        {"a lit TV keeps the mode the X server chose",
         {},
         {Tv("HDMI-1", "1920x1080", true, "1280x720")},
         std::nullopt,
         "the TV on HDMI-1 shows 1280x720"},
        {"the lit output is taken before a dark one",
         {},
         {Tv("HDMI-1", "3840x2160"), Tv("HDMI-2", "1920x1080", true)},
         std::nullopt,
         "HDMI-2 shows 1920x1080"},
        {"MODE chooses among the modes offered",
         {"", "1280x720", Turn::Normal},
         {Tv("HDMI-1", "1920x1080", true)},
         Lighting{"HDMI-1", "1280x720", Turn::Normal},
         ""},
        {"a MODE not offered: the preferred one",
         {"", "800x600", Turn::Normal},
         {Tv("HDMI-1", "1920x1080")},
         Lighting{"HDMI-1", "1920x1080", Turn::Normal},
         "MODE=800x600 is not offered by the TV on HDMI-1 (it offers 1920x1080, 1280x720, "
         "1024x768): 1920x1080 is used"},
        {"OUTPUT chooses among the outputs",
         {"HDMI-2", "", Turn::Normal},
         {Tv("HDMI-1", "1920x1080", true), Tv("HDMI-2", "3840x2160")},
         Lighting{"HDMI-2", "3840x2160", Turn::Normal},
         ""},
        {"an OUTPUT naming nothing: the first connected one",
         {"HDMI-9", "", Turn::Normal},
         {Unplugged("DP-1"), Tv("HDMI-1", "1920x1080")},
         Lighting{"HDMI-1", "1920x1080", Turn::Normal},
         "OUTPUT=HDMI-9 names no output of this X server (it has DP-1, HDMI-1)"},
        {"an OUTPUT with nothing plugged in",
         {"DP-1", "", Turn::Normal},
         {Unplugged("DP-1"), Tv("HDMI-1", "1920x1080", true)},
         std::nullopt,
         "no TV is connected to DP-1"},
        {"no TV at all",
         {},
         {Unplugged("HDMI-1")},
         std::nullopt,
         "no TV is connected: the display runs on and calls play"},
        {"a picture turned wrongly is turned",
         {"", "", Turn::Left},
         {Tv("HDMI-1", "1920x1080", true)},
         Lighting{"HDMI-1", "1920x1080", Turn::Left},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new policy for each row, so that each decision is a first one and no row sees what
        // another left behind.
        TvModePolicy policy(c.settings);
        const TvModePolicy::Step step = policy.Decide(c.outputs);
        EXPECT_EQ(step.light, c.light);
        if (*c.line != '\0') {
            EXPECT_TRUE(Said(step, c.line)) << (step.lines.empty() ? "" : step.lines.front());
        }
    }
}

// One policy is carried through the whole story; each step builds on the ones before it.
TEST(TvModePolicy, ATvThatComesIsLitAndALitOneKeepsWhatWasSet) {
    TvModePolicy policy({});
    EXPECT_FALSE(policy.Decide({Unplugged("HDMI-1")}).light);
    // Switched on: its preferred mode.
    const TvModePolicy::Step on = policy.Decide({Tv("HDMI-1", "1920x1080")});
    ASSERT_TRUE(on.light);
    EXPECT_EQ(*on.light, (Lighting{"HDMI-1", "1920x1080", Turn::Normal}));
    // The line saying what the TV shows comes from reporting the lighting as done.
    EXPECT_EQ(policy.Shown(*on.light),
              std::vector<std::string>{"the TV on HDMI-1 shows 1920x1080"});
    // An admin's xrandr to another mode stays.
    const TvModePolicy::Step admin = policy.Decide({Tv("HDMI-1", "1920x1080", true, "1280x720")});
    // The preferred mode is still 1920x1080, so the differing current mode alone is no reason to
    // set anything.
    EXPECT_FALSE(admin.light);
    EXPECT_TRUE(admin.lines.empty());
    // Off and on again in the mode it had: nothing to set, nothing said twice.
    EXPECT_TRUE(Said(policy.Decide({Unplugged("HDMI-1")}), "no TV is connected"));
    const TvModePolicy::Step back = policy.Decide({Tv("HDMI-1", "1920x1080", true)});
    EXPECT_FALSE(back.light);
    EXPECT_TRUE(policy.Decide({Tv("HDMI-1", "1920x1080", true)}).lines.empty());
    // Another TV on the same connector prefers another mode.
    const TvModePolicy::Step replaced =
        policy.Decide({Tv("HDMI-1", "3840x2160", true, "1920x1080")});
    // The picture is still 1920x1080, but the preferred mode went from 1920x1080 to 3840x2160, and
    // that change brings a new lighting.
    ASSERT_TRUE(replaced.light);
    EXPECT_EQ(replaced.light->mode, "3840x2160");
}

TEST(TvModePolicy, ARefusalIsSaidOnceAndTriedAgainWhenTheTvChanges) {
    TvModePolicy policy({});
    const TvModePolicy::Step first = policy.Decide({Tv("HDMI-1", "3840x2160")});
    ASSERT_TRUE(first.light);
    // The first refusal gives exactly one line.
    EXPECT_EQ(policy.Rejected(*first.light, "too large").size(), 1u);
    // The same dark output, notice after notice (a flapping cable): no new attempt, no line.
    for (int i = 0; i < 5; ++i) {
        const TvModePolicy::Step again = policy.Decide({Tv("HDMI-1", "3840x2160")});
        EXPECT_FALSE(again.light);
        EXPECT_TRUE(again.lines.empty());
    }
    // The same refusal reported a second time adds no line.
    EXPECT_TRUE(policy.Rejected(*first.light, "too large").empty());
    // A look with the output unplugged ends the refusal's hold; the very same TV and mode are then
    // tried again.
    policy.Decide({Unplugged("HDMI-1")});
    EXPECT_TRUE(policy.Decide({Tv("HDMI-1", "3840x2160")}).light);
}

TEST(TvModePolicy, RotateNamesATurn) {
    EXPECT_EQ(TurnNamed("left"), Turn::Left);
    EXPECT_EQ(TurnNamed("right"), Turn::Right);
    EXPECT_EQ(TurnNamed("inverted"), Turn::Inverted);
    // Names are matched exactly, letter case included, and anything else means no turn instead of
    // an error.
    for (const char* other : {"", "normal", "Left", "upside"}) {
        EXPECT_EQ(TurnNamed(other), Turn::Normal) << other;
    }
}

}  // namespace
}  // namespace kiosk
