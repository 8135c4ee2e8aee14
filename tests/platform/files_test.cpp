/*
 * Checks path conversion, the regular-file test and the shared read against real files. The read
 * has two ways to tell that a writer is still busy: by default it notices another process holding
 * the file open, while QuietFile goes by the file's modification time. Either way a busy file
 * raises FileInUse, and other failures raise FileError.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/writer_process.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::WriterProcess;

TEST(Files, BackslashesAreSeparators) {
    EXPECT_EQ(platform::NativePath("calls\\call.txt"), "calls/call.txt");
    EXPECT_EQ(platform::NativePath("img\\a b.jpg"), "img/a b.jpg");
}

TEST(Files, ExistenceTestIsForFilesOnly) {
    TempDir dir;
    EXPECT_FALSE(platform::IsFile("vivod.txt"));
    ::mkdir("vivod.txt", 0755);
    // Something now exists at the name, but a folder does not count as a file.
    EXPECT_FALSE(platform::IsFile("vivod.txt"));
    WriteFile("sub/call.txt", "1");
    EXPECT_TRUE(platform::IsFile("sub\\call.txt"));
}

TEST(Files, ReadIsRefusedWhileAnotherProcessWrites) {
    TempDir dir;
    WriterProcess writer("board.txt", "first half|second half");
    EXPECT_THROW(platform::ReadSharedFile("board.txt"), platform::FileInUse);
    writer.Close();
    EXPECT_EQ(platform::ReadSharedFile("board.txt"), "first half|second half");
}

TEST(Files, WithoutLeasesAQuietFileRuleStandsIn) {
    TempDir dir;
    WriteFile("board.txt", "text");
    EXPECT_THROW(platform::ReadSharedFile("board.txt", platform::WriterCheck::QuietFile),
                 platform::FileInUse);
    // Leaves the access time alone and moves the modification time back a second, so the file
    // counts as quiet without the test having to sleep.
    timespec old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 1, 0}};
    ::utimensat(AT_FDCWD, "board.txt", old, 0);
    EXPECT_EQ(platform::ReadSharedFile("board.txt", platform::WriterCheck::QuietFile), "text");
}

TEST(Files, OpenErrorsCarryTheSystemsReason) {
    TempDir dir;
    try {
        platform::ReadSharedFile("missing.txt");
        FAIL();
    } catch (const platform::FileError& error) {
        EXPECT_EQ(std::string(error.what()), "No such file or directory");
    }
    ::mkdir("folder", 0755);
    // Linux lets a folder be opened for reading, so a successful open alone must not pass for a
    // readable file.
    EXPECT_THROW(platform::ReadSharedFile("folder"), platform::FileError);
}

}  // namespace
