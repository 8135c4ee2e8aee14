/*
 * Checks how decimal and hexadecimal text becomes a 32-bit integer. Each table row goes through
 * both conversions: the one returning an optional must give the row's value, and the throwing one
 * must agree with it, so the two cannot drift apart unnoticed.
 */
#include "settings/integer_conversion.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    // std::nullopt marks text that must be refused.
    std::optional<std::int32_t> value;
};

class IntegerConversion : public ::testing::TestWithParam<Case> {};

TEST_P(IntegerConversion, ReadsExactlyTheAcceptedForms) {
    const Case& c = GetParam();
    EXPECT_EQ(settings::TryStrToInt(c.text), c.value) << '"' << c.text << '"';
    if (c.value) {
        EXPECT_EQ(settings::StrToInt(c.text), *c.value);
    } else {
        EXPECT_THROW(settings::StrToInt(c.text), settings::ConversionError);
    }
}

// Hexadecimal digits may fill all 32 bits before the sign applies: $FFFFFFFF reads as -1, so
// -$FFFFFFFF is 1, while $100000000 needs a 33rd bit and is refused. Leading blanks are skipped,
// but a leading tab is not.
INSTANTIATE_TEST_SUITE_P(
    Table, IntegerConversion,
    ::testing::Values(
        Case{"15", 15}, Case{" 15", 15}, Case{"   +15", 15}, Case{"-5", -5}, Case{"0", 0},
        Case{"007", 7}, Case{"$F", 15}, Case{"0x0F", 15}, Case{"0X0f", 15}, Case{"x1f", 31},
        Case{"X1F", 31}, Case{"$A", 10}, Case{"2147483647", 2147483647},
        Case{"-2147483648", -2147483647 - 1}, Case{"$FFFFFFFF", -1},
        Case{"$80000000", -2147483647 - 1}, Case{"-$FFFFFFFF", 1}, Case{"$000000010", 16},
        Case{"-0x10", -16},
        // Refused: trailing blank, tab, empty, sign alone, prefix alone, junk, out of range.
        Case{"15 ", std::nullopt}, Case{"\t15", std::nullopt}, Case{"", std::nullopt},
        Case{"   ", std::nullopt}, Case{"+", std::nullopt}, Case{"-", std::nullopt},
        Case{"$", std::nullopt}, Case{"0x", std::nullopt}, Case{"1_2", std::nullopt},
        Case{"12a", std::nullopt}, Case{"+-1", std::nullopt}, Case{"2147483648", std::nullopt},
        Case{"-2147483649", std::nullopt}, Case{"$100000000", std::nullopt},
        Case{"1.5", std::nullopt}, Case{"- 1", std::nullopt}, Case{"$G", std::nullopt}));

}  // namespace
