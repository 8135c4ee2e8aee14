#include "kiosk/session_pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace kiosk {
namespace {

using Clock = SessionPace::Clock;
using std::chrono::milliseconds;

Clock::time_point At(int ms) {
    return Clock::time_point(milliseconds(ms));
}

// When the outputs are looked at: notices in a row are looked at once they have been quiet half
// a second, an output that never stops flapping ten seconds after its first notice.
TEST(SessionPace, NoticesAreLookedAtOnceQuietOrAfterTenSeconds) {
    struct Case {
        const char* what;
        std::vector<int> notices;
        int look_at;
    };
    std::vector<int> flapping;
    for (int t = 1000; t < 30000; t += 100) {
        flapping.push_back(t);
    }
    const Case cases[] = {
        {"one notice", {1000}, 1500},
        {"a TV plugged in: a burst", {1000, 1200, 1400}, 1900},
        {"an output flapping without end", flapping, 11000},
    };
    for (const Case& c : cases) {
        SessionPace pace(At(0));
        EXPECT_FALSE(pace.Due()) << c.what;
        int looked = -1;
        std::size_t next = 0;
        for (int t = 0; t < 40000 && looked < 0; t += 50) {
            while (next < c.notices.size() && c.notices[next] <= t) {
                pace.Noticed(At(c.notices[next++]));
            }
            if (pace.LookDue(At(t))) {
                EXPECT_EQ(pace.Due(), At(c.look_at)) << c.what;
                looked = t;
            }
        }
        EXPECT_EQ(looked, c.look_at) << c.what;
        pace.Looked(false);
        EXPECT_FALSE(pace.Due()) << c.what;
    }
}

// A restart is made no sooner than ten seconds after the display's last start, and a later look
// that finds the display's size again cancels one still waiting.
TEST(SessionPace, RestartsKeepTheirGap) {
    SessionPace pace(At(0));
    pace.Noticed(At(2000));
    pace.Looked(true);
    EXPECT_EQ(pace.Due(), At(10000));
    EXPECT_FALSE(pace.RestartDue(At(9999)));
    EXPECT_TRUE(pace.RestartDue(At(10000)));
    pace.Restarted(At(10000));
    EXPECT_FALSE(pace.Due());

    pace.Noticed(At(12000));
    pace.Looked(true);  // another TV at 12 s: not before 20 s
    EXPECT_FALSE(pace.RestartDue(At(19999)));
    pace.Noticed(At(15000));
    EXPECT_EQ(pace.Due(), At(15500));  // the look comes first
    pace.Looked(false);                // the first TV is back: nothing to do
    EXPECT_FALSE(pace.RestartDue(At(20000)));
    EXPECT_FALSE(pace.Due());
}

}  // namespace
}  // namespace kiosk
