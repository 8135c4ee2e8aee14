/*
 * Turns a text of weekly opening hours into one bit for each minute of the week, so that asking
 * about a moment is a single lookup. Parse cuts the text into rules and passes each day of a rule
 * to Open, which sets the bits. Rules only add open minutes, so overlapping ones merge, and an
 * empty text means closed all week.
 */
#include "screen_sleep/opening_hours.h"

#include <array>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>

namespace screen_sleep {
namespace {

constexpr std::array<std::string_view, 7> kDayNames = {"mon", "tue", "wed", "thu",
                                                       "fri", "sat", "sun"};

std::string_view Trimmed(std::string_view text) {
    // isspace is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<int> DayOf(std::string_view name) {
    if (name.size() != 3) {
        return std::nullopt;
    }
    std::string lower;
    for (char c : name) {
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    }
    for (std::size_t day = 0; day < kDayNames.size(); ++day) {
        if (kDayNames[day] == lower) {
            return int(day);
        }
    }
    return std::nullopt;
}

// "HH:MM", 00:00 to 24:00, as minutes of the day.
std::optional<int> MinuteOf(std::string_view time) {
    if (time.size() != 5 || time[2] != ':' || !std::isdigit(static_cast<unsigned char>(time[0])) ||
        !std::isdigit(static_cast<unsigned char>(time[1])) ||
        !std::isdigit(static_cast<unsigned char>(time[3])) ||
        !std::isdigit(static_cast<unsigned char>(time[4]))) {
        return std::nullopt;
    }
    const int hours = (time[0] - '0') * 10 + (time[1] - '0');
    const int minutes = (time[3] - '0') * 10 + (time[4] - '0');
    // "24:00" passes and gives 1440, one past the last minute of a day; "24:01" is refused.
    if (minutes > 59 || hours > 24 || (hours == 24 && minutes != 0)) {
        return std::nullopt;
    }
    return hours * 60 + minutes;
}

// "A-B" split at its one dash; "A" alone gives A twice.
std::pair<std::string_view, std::string_view> RangeOf(std::string_view text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        return {text, text};
    }
    return {text.substr(0, dash), text.substr(dash + 1)};
}

[[noreturn]] void Refuse(std::string_view rule, std::string_view why) {
    throw std::invalid_argument("\"" + std::string(rule) + "\": " + std::string(why));
}

}  // namespace

OpeningHours OpeningHours::Parse(std::string_view text) {
    OpeningHours hours;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view rule = Trimmed(text.substr(0, comma));
        // A comma at the very end leaves nothing to parse and is accepted; an empty rule between
        // two commas is refused below.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t space = rule.find_first_of(" \t");
        if (space == std::string_view::npos) {
            Refuse(rule, "expected days and a time range, as in \"Mon-Fri 08:00-20:00\"");
        }
        const auto [first_name, last_name] = RangeOf(rule.substr(0, space));
        const auto first_day = DayOf(first_name);
        const auto last_day = DayOf(last_name);
        if (!first_day || !last_day) {
            Refuse(rule, "days are Mon, Tue, Wed, Thu, Fri, Sat, Sun");
        }
        const auto [from_text, to_text] = RangeOf(Trimmed(rule.substr(space)));
        const auto from = MinuteOf(from_text);
        const auto to = MinuteOf(to_text);
        // Equal sizes mean that RangeOf found no dash. Without this test "Mon 08:00" would give
        // 08:00 twice, which Open takes as a full 24 hours.
        if (!from || !to || from_text.size() == Trimmed(rule.substr(space)).size()) {
            Refuse(rule, "times are HH:MM-HH:MM, from 00:00 to 24:00");
        }
        // The test stands at the end so that a single day runs once and a range can pass Sunday:
        // Sat-Mon opens 5, 6, then 0.
        for (int day = *first_day;; day = (day + 1) % 7) {
            hours.Open(day, *from, *to);
            if (day == *last_day) {
                break;
            }
        }
    }
    return hours;
}

// The end minute itself stays closed. Sun 20:00-02:00 starts at 6 * 1440 + 1200 = 9840 and lasts
// 120 + 1440 - 1200 = 360 minutes; from 10080 on, the remainder wraps to Monday 00:00 to 01:59.
void OpeningHours::Open(int weekday, int from, int to) {
    const int start = weekday * kMinutesPerDay + from;
    // An end at or before the start is on the next day.
    const int length = to > from ? to - from : to + kMinutesPerDay - from;
    for (int minute = 0; minute < length; ++minute) {
        open_.set(std::size_t((start + minute) % kMinutesPerWeek));
    }
}

bool OpeningHours::IsOpen(platform::LocalTime at) const {
    return open_.test(std::size_t(at.weekday * kMinutesPerDay + at.minute));
}

}  // namespace screen_sleep
