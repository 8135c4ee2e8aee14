#pragma once

#include <bitset>
#include <string_view>

#include "platform/system/wall_clock.h"

namespace screen_sleep {

// Weekly opening hours as an administrator writes them: comma-separated rules, each a day or a
// range of days and a range of times, "Mon-Fri 08:00-20:00, Sat 09:00-15:00". Days are
// English three-letter names in any letter case; a range of days may go round the week's end
// (Sat-Mon). A time range that ends at or before its start runs past midnight into the next
// day ("Fri 20:00-02:00" is open on Saturday at 01:00); "24:00" is the end of the day. Days
// that no rule names are closed.
class OpeningHours {
  public:
    // Throws std::invalid_argument with a message that names the part that does not parse.
    static OpeningHours Parse(std::string_view text);

    bool IsOpen(platform::LocalTime at) const;

  private:
    static constexpr int kMinutesPerDay = 24 * 60;
    static constexpr int kMinutesPerWeek = 7 * kMinutesPerDay;
    void Open(int weekday, int from, int to);

    std::bitset<kMinutesPerWeek> open_;  // by minute of the week, Monday 00:00 first
};

}  // namespace screen_sleep
