/*
 * Checks that settings text is read by line position: line one gives the call file, line two the
 * slide seconds, and later lines one sound each. The table feeds text straight to the parser and
 * compares its result and the fields it filled. The last two tests go through Settings.ini on disk
 * instead.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;
using Sounds = std::vector<std::string>;

struct Case {
    // Becomes part of the test's name through the lambda at the end of the table, so it must be
    // unique and hold only letters, digits and underscores.
    const char* name;
    std::string file;
    bool result;
    std::string call_file;
    std::int32_t seconds;
    Sounds sounds;
};

class ParseSettingsTable : public ::testing::TestWithParam<Case> {};

TEST_P(ParseSettingsTable, ReadsPositionalLines) {
    const Case& c = GetParam();
    // A fresh object per case, so a field the parser left alone shows its default, such as the 10
    // seconds in rows whose second line is absent or refused.
    settings::Settings values;
    EXPECT_EQ(settings::ParseSettings(c.file, values), c.result);
    EXPECT_EQ(values.call_file_name, c.call_file);
    EXPECT_EQ(values.slide_seconds, c.seconds);
    EXPECT_EQ(values.sound_files, c.sounds);
}

// Ends without a line break so that rows can append their own: the first adds nothing, the second
// adds one empty sound.
const std::string kWorked =
    "CallFile=C:\\Calls\\call.txt\r\nInterval=15\r\nSound0=snd\\gong.wav\r\n"
    "Sound1=snd\\window1.wav\r\nSound2=snd\\window2.wav";

// Line one loses its first nine bytes whatever they hold: 123456789a leaves a, and three bytes
// ahead of CallFile=abc leave le=abc. Values stop at 50 bytes, so 60 characters after the prefix
// yield 50. A sound line is cut after its first equals sign, a=b=c giving b=c, and is kept whole
// without one. The text with a zero byte needs its explicit length, since a plain literal would
// end at that byte.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseSettingsTable,
    ::testing::Values(
        Case{"worked",
             kWorked,
             true,
             "C:\\Calls\\call.txt",
             15,
             {"snd\\gong.wav", "snd\\window1.wav", "snd\\window2.wav"}},
        Case{"final_break_changes_nothing",
             kWorked + "\r\n",
             true,
             "C:\\Calls\\call.txt",
             15,
             {"snd\\gong.wav", "snd\\window1.wav", "snd\\window2.wav"}},
        Case{"each_further_break_adds_an_empty_entry",
             kWorked + "\r\n\r\n",
             true,
             "C:\\Calls\\call.txt",
             15,
             {"snd\\gong.wav", "snd\\window1.wav", "snd\\window2.wav", ""}},
        Case{"two_lines", "123456789a\nInterval=7\n", true, "a", 7, {}},
        Case{"one_line", "CallFile=x.txt", false, "x.txt", 10, {}},
        Case{"empty", "", false, "", 10, {}},
        Case{"short_line_1", "short\nInterval=3", true, "", 3, {}},
        Case{"line_1_cut_at_59",
             "CallFile=" + std::string(60, 'c'),
             false,
             std::string(50, 'c'),
             10,
             {}},
        Case{"blank_before_number", "CallFile=\nInterval= 15", true, "", 15, {}},
        Case{"blank_after_number", "CallFile=\nInterval=15 ", false, "", 10, {}},
        Case{"hex_dollar", "CallFile=\nInterval=$F", true, "", 15, {}},
        Case{"hex_0x", "CallFile=\nInterval=0x0F", true, "", 15, {}},
        Case{"negative_kept", "CallFile=\nInterval=-5", true, "", -5, {}},
        Case{"zero_kept", "CallFile=\nInterval=0", true, "", 0, {}},
        Case{"sound_rules",
             "CallFile=\nInterval=1\na=b=c\n7=bell.wav\nno equals sign\nends=\n\nk= lead\n" +
                 std::string("p=") + std::string(60, 'x'),
             true,
             "",
             1,
             {"b=c", "bell.wav", "no equals sign", "", "", " lead", std::string(50, 'x')}},
        Case{"utf8_bom_counts",
             "\xEF\xBB\xBF"
             "CallFile=abc\nInterval=2",
             true,
             "le=abc",
             2,
             {}},
        Case{"zero_byte_ends_text",
             std::string("CallFile=\nInterval=4\n\0Sound=x", 27),
             true,
             "",
             4,
             {}},
        Case{"binary", std::string("\x01\x02\xff\xfe\x80\n\n", 7), false, "", 10, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadSettings, ReadsTheFileOfTheCurrentFolder) {
    TempDir dir;
    WriteFile("Settings.ini", kWorked);
    settings::Settings values;
    EXPECT_TRUE(settings::ReadSettings(values));
    EXPECT_EQ(values.call_file_name, "C:\\Calls\\call.txt");
    EXPECT_EQ(values.sound_files.size(), 3u);
}

TEST(ReadSettings, MissingFileOrDirectoryChangesNothing) {
    TempDir dir;
    settings::Settings values;
    EXPECT_FALSE(settings::ReadSettings(values));
    ::mkdir("Settings.ini", 0755);
    // A directory fails differently from a missing file: Linux lets it be opened for reading and
    // refuses the read itself.
    EXPECT_FALSE(settings::ReadSettings(values));
    // The same object went through both failed reads, so these checks cover the two together.
    EXPECT_EQ(values.call_file_name, "");
    EXPECT_EQ(values.slide_seconds, 10);
    EXPECT_TRUE(values.sound_files.empty());
}

}  // namespace
