/*
 * Checks how a line buffer splits text into lines, caps what it gives back and loads files. A
 * table of texts with their expected lines covers the splitting; the other tests cover long lines,
 * reads past the end and failed loads.
 */
#include "toolkit/line_buffer.h"

#include <gtest/gtest.h>

#include "platform/system/files.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr platform::ReadLimit kTextLimit{1 * platform::kMebibyte, "a settings file"};

using Lines = std::vector<std::string>;

// Goes by Count, so an empty line in the buffer is told apart from the empty string read past the
// end.
Lines AllLines(const toolkit::LineBuffer& buffer) {
    Lines lines;
    for (std::size_t i = 0; i < buffer.Count(); ++i) {
        lines.push_back(buffer.Line(i));
    }
    return lines;
}

struct Case {
    std::string text;
    Lines lines;
};

class LineSplitting : public ::testing::TestWithParam<Case> {};

TEST_P(LineSplitting, FollowsTheFileRules) {
    toolkit::LineBuffer buffer;
    buffer.SetText(GetParam().text);
    EXPECT_EQ(AllLines(buffer), GetParam().lines);
}

// "\r\n" is one line end but "\n\r" is two, hence the empty second line. An end at the close of
// the text adds no line, blanks and a byte order mark stay, and a NUL ends the whole text, later
// lines included. The length 8 is given because a plain literal would stop at that NUL.
INSTANTIATE_TEST_SUITE_P(Table, LineSplitting,
                         ::testing::Values(Case{"", {}}, Case{"a", {"a"}}, Case{"a\r\n", {"a"}},
                                           Case{"a\n", {"a"}}, Case{"a\r", {"a"}},
                                           Case{"a\r\n\r\n", {"a", ""}}, Case{"a\n\r", {"a", ""}},
                                           Case{"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
                                           Case{"\n", {""}}, Case{"\n\n", {"", ""}},
                                           Case{" a \t", {" a \t"}},
                                           Case{std::string("ab\0cd\nef", 8), {"ab"}},
                                           Case{"\xEF\xBB\xBF@", {"\xEF\xBB\xBF@"}}));

TEST(LineBuffer, ReadingIsCappedAndPastTheEndIsEmpty) {
    toolkit::LineBuffer buffer;
    buffer.SetText(std::string(5000, 'x') + "\nshort");
    EXPECT_EQ(buffer.Count(), 2u);
    // The 904 characters past the cap are dropped, not carried into a further line: Count stays 2.
    EXPECT_EQ(buffer.Line(0), std::string(4096, 'x'));
    EXPECT_EQ(buffer.Line(1), "short");
    EXPECT_EQ(buffer.Line(2), "");
    buffer.Add("added");
    EXPECT_EQ(buffer.Line(2), "added");
    buffer.Clear();
    EXPECT_EQ(buffer.Count(), 0u);
    EXPECT_EQ(buffer.Line(0), "");
}

TEST(LineBuffer, FailedLoadKeepsTheContent) {
    testing_support::TempDir dir;
    toolkit::LineBuffer buffer;
    buffer.Add("kept");
    // The buffer is filled beforehand, so a load that cleared it before opening the file would
    // show.
    EXPECT_THROW(buffer.LoadFromFile("missing.txt", kTextLimit), platform::FileError);
    EXPECT_EQ(AllLines(buffer), Lines{"kept"});
    testing_support::WriteFile("x.txt", "one\r\ntwo\r\n");
    // A load that succeeds replaces "kept" and does not append to it.
    buffer.LoadFromFile("x.txt", kTextLimit);
    EXPECT_EQ(AllLines(buffer), (Lines{"one", "two"}));
}

}  // namespace
