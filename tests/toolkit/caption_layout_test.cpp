/*
 * Checks how caption text is prepared and cut into lines, with tables of named cases that each run
 * as a separate test. Positions are byte offsets into the string, not letters, which matters for
 * Cyrillic text.
 */
#include "toolkit/caption_layout.h"

#include <gtest/gtest.h>

#include <limits>

#include "toolkit/line_splitter.h"

namespace {

using toolkit::CaptionLine;
using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// The underline pairs in the prepared line hold a start and a length in bytes: a two-byte letter
// at the front gives 0 and 2.
struct PrepareCase {
    const char* name;
    std::string raw;
    CaptionLine shown;
};

class PreparedLine : public ::testing::TestWithParam<PrepareCase> {};

TEST_P(PreparedLine, DropsPrefixesAndControls) {
    EXPECT_EQ(toolkit::PrepareCaptionLine(GetParam().raw), GetParam().shown);
}

// Prefixes are read from left to right: in "&&&x" the first two make one ampersand and the third
// underlines the x, now at offset 1. The bytes CE EA are not valid UTF-8, which is what marks that
// line as Windows-1251.
INSTANTIATE_TEST_SUITE_P(
    Table, PreparedLine,
    ::testing::Values(
        PrepareCase{"plain", "Window 3", {"Window 3", {}}},
        PrepareCase{"prefix_underlines_the_next", "A&B", {"AB", {{1, 1}}}},
        PrepareCase{"double_prefix_is_one_ampersand", "A&&B", {"A&B", {}}},
        PrepareCase{"lone_final_prefix_shows_nothing", "AB&", {"AB", {}}},
        PrepareCase{"three_prefixes", "&&&x", {"&x", {{1, 1}}}},
        PrepareCase{"prefix_before_a_two_byte_letter", "&\xD0\x9E\xD0\xBA", {"Ок", {{0, 2}}}},
        PrepareCase{"windows_1251_read_as_cyrillic", "\xCE\xEA\xED\xEE", {"Окно", {}}},
        PrepareCase{"controls_left_out_tab_kept", std::string("a\x01\tb\x1F", 5), {"a\tb", {}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LinesCase {
    const char* name;
    std::string caption;
    Ranges ranges;
};

class CaptionLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(CaptionLines, FollowTheLineRule) {
    const LinesCase& c = GetParam();
    Ranges split;
    toolkit::ForEachLine(
        c.caption, [&](std::size_t begin, std::size_t end) { split.emplace_back(begin, end); });
    // ForEachLine makes no call for an empty caption, while CaptionLineCount still counts one
    // line.
    if (split.empty()) {
        split.emplace_back(0, 0);  // a label with no text still has one empty line
    }
    EXPECT_EQ(split, c.ranges);
    EXPECT_EQ(toolkit::CaptionLineCount(c.caption), c.ranges.size());
    // Walking from line to line gives the same ranges.
    for (std::size_t i = 1; i < c.ranges.size(); ++i) {
        // The next line is found from the end of the one before, so the search must step over the
        // line ending: from 2 to 4 across a CR LF.
        EXPECT_EQ(toolkit::NextCaptionLine(c.caption, c.ranges[i - 1].second), c.ranges[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CaptionLines,
    ::testing::Values(LinesCase{"empty_is_one_line", "", {{0, 0}}},
                      LinesCase{"board_caption", "C\rB\rA\r", {{0, 1}, {2, 3}, {4, 5}}},
                      LinesCase{"crlf_and_lone_lf", "ab\r\ncd\nef", {{0, 2}, {4, 6}, {7, 9}}},
                      LinesCase{"lf_cr_ends_two", "a\n\rb", {{0, 1}, {2, 2}, {3, 4}}},
                      LinesCase{"empty_first_line", "\rx\r", {{0, 0}, {1, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptionLayout, PixelSizesPast32BitsAreCut) {
    // Makes 2,300,000,000, above the largest 32-bit int of 2,147,483,647, so the product needs 64
    // bits.
    const std::int64_t ten_million_lines = 10'000'000LL * 230;
    EXPECT_EQ(toolkit::ClampToPixels(ten_million_lines), std::numeric_limits<int>::max());
    EXPECT_EQ(toolkit::ClampToPixels(870), 870);
    EXPECT_EQ(toolkit::ClampToPixels(-5), 0);
}

}  // namespace
