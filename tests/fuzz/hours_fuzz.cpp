// Feeds arbitrary text to the opening hours' parser, as an administrator could write it: it
// parses or says what does not, and a parsed week answers for any minute.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "monitoring/opening_hours.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto hours = monitoring::OpeningHours::Parse(
            std::string_view(reinterpret_cast<const char*>(data), size));
        for (int weekday = 0; weekday < 7; ++weekday) {
            hours.IsOpen({weekday, 0});
            hours.IsOpen({weekday, 1439});
        }
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
