#include "screen_sleep/opening_hours.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace screen_sleep {
namespace {

constexpr int Mon = 0, Tue = 1, Fri = 4, Sat = 5, Sun = 6;

constexpr int At(int hours, int minutes) {
    return hours * 60 + minutes;
}

struct Case {
    const char* hours;
    int weekday;
    int minute;
    bool open;
};

class OpeningHoursCases : public ::testing::TestWithParam<Case> {};

TEST_P(OpeningHoursCases, OpenOrClosed) {
    const Case& c = GetParam();
    EXPECT_EQ(OpeningHours::Parse(c.hours).IsOpen({c.weekday, c.minute}), c.open)
        << c.hours << " on day " << c.weekday << " at minute " << c.minute;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, OpeningHoursCases,
    ::testing::Values(
        // Opening is open, closing is closed.
        Case{"Mon-Fri 08:00-20:00", Mon, At(8, 0), true},
        Case{"Mon-Fri 08:00-20:00", Mon, At(7, 59), false},
        Case{"Mon-Fri 08:00-20:00", Fri, At(19, 59), true},
        Case{"Mon-Fri 08:00-20:00", Fri, At(20, 0), false},
        // A day that no rule names is closed; several rules add up.
        Case{"Mon-Fri 08:00-20:00, Sat 09:00-15:00", Sun, At(12, 0), false},
        Case{"Mon-Fri 08:00-20:00, Sat 09:00-15:00", Sat, At(9, 30), true},
        Case{"Mon-Fri 08:00-20:00, Sat 09:00-15:00", Sat, At(16, 0), false},
        // Across midnight: the rest of the night belongs to the day it began on.
        Case{"Fri 20:00-02:00", Sat, At(1, 59), true},
        Case{"Fri 20:00-02:00", Sat, At(2, 0), false},
        Case{"Fri 20:00-02:00", Fri, At(1, 0), false},
        Case{"Sun 22:00-06:00", Mon, At(5, 0), true},  // round the week's end
        // Whole days and midnight.
        Case{"Tue 00:00-24:00", Tue, At(0, 0), true},
        Case{"Tue 00:00-24:00", Tue, At(23, 59), true},
        Case{"Tue 00:00-24:00", Mon, At(23, 59), false},
        // Day ranges round the week's end, any letter case, spaces around rules.
        Case{"sat-MON 10:00-12:00", Sun, At(11, 0), true},
        Case{"sat-MON 10:00-12:00", Tue, At(11, 0), false},
        Case{"  Mon 08:00-09:00 ,  Tue 08:00-09:00 ", Tue, At(8, 30), true}));

TEST(OpeningHours, NamesThePartThatDoesNotParse) {
    const std::pair<const char*, const char*> bad[] = {
        {"Mon-Fri 8-20", "\"Mon-Fri 8-20\""},
        {"Mon-Fri 08:00-20:00, Sun", "\"Sun\""},
        {"Mo-Fr 08:00-20:00", "days are"},
        {"Mon 08:00-25:00", "times are"},
        {"Mon 08:60-09:00", "times are"},
        {"Mon 08:00", "times are"},
        {"Mon-Fri 08:00-20:00,, Sat 09:00-10:00", "expected days"},
    };
    for (const auto& [text, part] : bad) {
        try {
            OpeningHours::Parse(text);
            ADD_FAILURE() << text << " parsed";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(part), std::string::npos)
                << text << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace screen_sleep
