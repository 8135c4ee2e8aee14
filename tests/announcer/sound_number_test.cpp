/*
 * Checks announcer::SoundNumber against a table of lines, where {} means that the line gives no
 * number.
 */
#include <gtest/gtest.h>

#include "announcer/call_announcer.h"

namespace {

TEST(SoundNumber, FirstUnderscoreGoesThenTheIntegerConversion) {
    // "1_2" closes up to 12, while "__3" keeps its second underscore and fails.
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
        {"3", 3},  {"_3", 3},  {"3_", 3},   {"1_2", 12},  {"__3", {}},
        {" 3", 3}, {"3 ", {}}, {"$A", 10},  {"0x0A", 10}, {"", {}},
        {"_", {}}, {"-1", -1}, {"abc", {}}, {"+0", 0},    {"\x01\xff", {}}};
    for (const auto& [line, number] : cases) {
        EXPECT_EQ(announcer::SoundNumber(line), number) << '"' << line << '"';
    }
}

}  // namespace
