#include "board/board_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <string>

#include "platform/system/files.h"
#include "tests/support/as_nobody.h"
#include "tests/support/temp_dir.h"

namespace {

using board::BoardRecord;

std::string Record() {
    return platform::RecordPathFor("state", "board", "vivod.txt");
}
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(BoardRecord, RecallsWhatWasKeptInThisBootOnly) {
    TempDir dir;
    BoardRecord("state", "boot-1", "vivod.txt").Record("Окно 3\r\nA-015\r\n", 5000);
    const auto recalled = BoardRecord("state", "boot-1", "vivod.txt").Recall(9000);
    ASSERT_TRUE(recalled);
    EXPECT_EQ(recalled->file_text, "Окно 3\r\nA-015\r\n");
    EXPECT_EQ(recalled->appeared_at, 5000);

    // Another boot's clock, or a time still to come: none, and the record goes.
    EXPECT_FALSE(BoardRecord("state", "boot-2", "vivod.txt").Recall(9000));
    EXPECT_FALSE(Exists(Record()));
    BoardRecord("state", "boot-1", "vivod.txt").Record("text", 5000);
    EXPECT_FALSE(BoardRecord("state", "boot-1", "vivod.txt").Recall(4999));
    EXPECT_FALSE(Exists(Record()));

    // Another working folder's board file has a record of its own.
    BoardRecord("state", "boot-1", "vivod.txt").Record("text", 5000);
    EXPECT_FALSE(BoardRecord("state", "boot-1", "elsewhere/vivod.txt").Recall(9000));
    EXPECT_TRUE(BoardRecord("state", "boot-1", "vivod.txt").Recall(9000));
    BoardRecord("state", "boot-1", "vivod.txt").Clear();

    // Without a folder or a boot id nothing is kept.
    BoardRecord("", "boot-1", "vivod.txt").Record("text", 5000);
    BoardRecord("state", "", "vivod.txt").Record("text", 5000);
    EXPECT_FALSE(Exists(Record()));
}

// A record cut short at any byte (a disk that lost part of a write) is none, never a text made
// of what is left of it.
TEST(BoardRecord, ARecordCutShortIsNone) {
    TempDir dir;
    BoardRecord("state", "boot-1", "vivod.txt").Record("line 1\r\nline 2\r\n", 5000);
    const std::string whole = ReadFile(Record());
    for (std::size_t length = 0; length < whole.size(); ++length) {
        WriteFile(Record(), whole.substr(0, length));
        EXPECT_FALSE(BoardRecord("state", "boot-1", "vivod.txt").Recall(9000)) << length;
    }
    WriteFile(Record(), whole + "x");
    EXPECT_FALSE(BoardRecord("state", "boot-1", "vivod.txt").Recall(9000));
    // A byte damaged anywhere (the text's own included) is caught by the record's checksum.
    for (std::size_t at = 0; at < whole.size(); ++at) {
        std::string damaged = whole;
        damaged[at] ^= 0x04;
        EXPECT_FALSE(BoardRecord::Parse(damaged, "boot-1")) << at;
    }
    // A record written by an earlier version, without a checksum, is still read.
    const std::string first = "infoscreen board record 1\nboot-1\n5000\n6\nline 1\nend\n";
    WriteFile(Record(), first);
    const auto recalled = BoardRecord("state", "boot-1", "vivod.txt").Recall(9000);
    ASSERT_TRUE(recalled);
    EXPECT_EQ(recalled->file_text, "line 1");
    WriteFile(Record(), whole);
    EXPECT_TRUE(BoardRecord("state", "boot-1", "vivod.txt").Recall(9000));
}

// An "@" whose record the state folder will not let go: logged, retried, and gone once the
// folder lets it go, so that a restart does not bring the old text back.
TEST(BoardRecord, ARecordThatCannotBeRemovedIsRetried) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to play two users";
    }
    TempDir dir;
    BoardRecord("state", "boot-1", "vivod.txt").Record("old text", 5000);
    ::chmod(".", 0755);
    ::chmod("state", 0755);
    testing_support::AsNobody(
        [](const std::function<bool()>& halfway) {
            BoardRecord record("state", "boot-1", "vivod.txt");
            record.Clear();
            bool ok = record.Failed() && Exists(Record());
            record.RetryFailed();
            ok = ok && record.Failed() && halfway();
            record.RetryFailed();
            return ok && !record.Failed() && !Exists(Record());
        },
        [] { ::chmod("state", 0777); });
    EXPECT_FALSE(BoardRecord("state", "boot-1", "vivod.txt").Recall(9000));
}

}  // namespace
