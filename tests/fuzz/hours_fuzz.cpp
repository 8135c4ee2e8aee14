// Feeds arbitrary text to the opening hours' parser, as an administrator could write it: it
// parses or says what does not, and as day names are read in any letter case, the text in
// lower case parses to the very same week.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "screen_sleep/opening_hours.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    std::optional<screen_sleep::OpeningHours> hours;
    try {
        hours = screen_sleep::OpeningHours::Parse(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    const auto same = screen_sleep::OpeningHours::Parse(lower);  // an escaping error is a fault
    for (int weekday = 0; weekday < 7; ++weekday) {
        for (int minute = 0; minute < 24 * 60; ++minute) {
            if (hours->IsOpen({weekday, minute}) != same.IsOpen({weekday, minute})) {
                std::abort();
            }
        }
    }
    return 0;
}
