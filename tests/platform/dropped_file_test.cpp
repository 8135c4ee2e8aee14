#include "platform/dropped_file.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>

#include "tests/support/temp_dir.h"
#include "tests/support/writer_process.h"

namespace {

using platform::DroppedFile;
using Step = platform::DroppedFile::Step;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// A queue program's safe hand-off: write a temporary file, then rename it over the name.
void Replace(const std::string& path, const std::string& content) {
    WriteFile(path + ".tmp", content);
    std::filesystem::rename(path + ".tmp", path);
}

bool NothingLeft() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        (void)entry;
        return false;
    }
    return true;
}

TEST(DroppedFile, TakesAndDeletes) {
    TempDir dir;
    DroppedFile file("vivod.txt");
    EXPECT_FALSE(file.Present());
    WriteFile("vivod.txt", "hello");
    EXPECT_TRUE(file.Present());
    EXPECT_EQ(file.Take(), "hello");
    EXPECT_FALSE(file.Present());
    EXPECT_TRUE(NothingLeft());
}

TEST(DroppedFile, WaitsForAWriterThatStillWrites) {
    TempDir dir;
    DroppedFile file("vivod.txt");
    testing_support::WriterProcess writer("vivod.txt", "written in two halves");
    EXPECT_THROW(file.Take(), platform::FileInUse);
    EXPECT_TRUE(Exists("vivod.txt"));
    writer.Close();
    EXPECT_EQ(file.Take(), "written in two halves");
}

// A newer request written at each step of a take is never deleted unread.
struct Interference {
    const char* name;
    Step step;
    std::string first_take;   // what the interrupted take returns
    std::string second_take;  // what is left for the next take ("" for nothing)
};

class NewerRequestDuringTake : public ::testing::TestWithParam<Interference> {};

TEST_P(NewerRequestDuringTake, IsNeverLost) {
    const Interference& c = GetParam();
    TempDir dir;
    DroppedFile file("vivod.txt");
    WriteFile("vivod.txt", "old");
    bool done = false;
    file.after_step = [&](Step step) {
        if (step == c.step && !done) {
            done = true;
            Replace("vivod.txt", "new");
        }
    };
    EXPECT_EQ(file.Take(), c.first_take);
    file.after_step = nullptr;
    if (c.second_take.empty()) {
        EXPECT_FALSE(file.Present());
    } else {
        ASSERT_TRUE(file.Present());
        EXPECT_EQ(file.Take(), c.second_take);
    }
    EXPECT_TRUE(NothingLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, NewerRequestDuringTake,
    ::testing::Values(
        // Replaced between our open and our claim: we claim the newer file and read that one.
        Interference{"after_open", Step::Opened, "new", ""},
        Interference{"after_claim", Step::Claimed, "old", "new"},
        Interference{"after_read", Step::Read, "old", "new"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DroppedFile, AWriterThatOpensTheClaimedFileKeepsItForTheNextTake) {
    TempDir dir;
    DroppedFile file("vivod.txt");
    WriteFile("vivod.txt", "old");
    int writer = -1;
    std::string claimed;
    file.after_step = [&](Step step) {
        if (step == Step::Claimed) {
            for (const auto& entry : std::filesystem::directory_iterator(".")) {
                claimed = entry.path().string();
            }
        }
        if (step == Step::Read) {
            // The old writer opens the same file again to rewrite it: that breaks our lease.
            writer = ::open(claimed.c_str(), O_WRONLY | O_NONBLOCK);
        }
    };
    EXPECT_THROW(file.Take(), platform::FileInUse);
    file.after_step = nullptr;
    if (writer >= 0) {
        ::close(writer);
    }
    WriteFile(claimed, "rewritten");
    ASSERT_TRUE(file.Present());
    EXPECT_EQ(file.Take(), "rewritten");
    EXPECT_TRUE(NothingLeft());
}

TEST(DroppedFile, ALeftoverClaimFromAnEarlierRunIsTakenFirst) {
    TempDir dir;
    WriteFile(".vivod.txt.infoscreen-taken", "from before");
    WriteFile("vivod.txt", "newer");
    DroppedFile file("vivod.txt");
    EXPECT_EQ(file.Take(), "from before");
    EXPECT_EQ(file.Take(), "newer");
}

// Another user's file in a folder we may not write: no lease (the quiet-file rule stands in)
// and no claim (the file is read in place, and stays, as it cannot be deleted).
TEST(DroppedFile, AnotherUsersFileInAFolderWeMayNotWrite) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to play two users";
    }
    TempDir dir;
    WriteFile("box/vivod.txt", "in place");
    timespec old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 5, 0}};
    ::utimensat(AT_FDCWD, "box/vivod.txt", old, 0);
    ::chmod(".", 0755);
    ::chmod("box", 0555);
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(3);
        }
        DroppedFile file("box/vivod.txt");
        bool ok = file.Take() == "in place" && file.Present();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(Exists("box/vivod.txt"));
}

// A writer replaces the file by write-then-rename as fast as it can while we take it; after
// each burst it waits until its last version is gone. That last version must always be read.
TEST(DroppedFile, StressNoLastVersionIsDeletedUnread) {
    TempDir dir;
    constexpr int kTrials = 2000;
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t child = ::fork();
    if (child == 0) {
        auto start = std::chrono::steady_clock::now();
        int trial = 1;
        // Bounded in time as well, for slow machines.
        for (;
             trial <= kTrials && std::chrono::steady_clock::now() - start < std::chrono::seconds(8);
             ++trial) {
            for (int version = 1; version <= 1 + trial % 3; ++version) {
                Replace("vivod.txt", std::to_string(trial) + ":" + std::to_string(version));
            }
            auto wait_start = std::chrono::steady_clock::now();
            while (Exists("vivod.txt") || Exists(".vivod.txt.infoscreen-taken")) {
                if (std::chrono::steady_clock::now() - wait_start > std::chrono::seconds(1)) {
                    ::_exit(2);
                }
            }
        }
        int completed = trial - 1;
        ssize_t ignored = ::write(report[1], &completed, sizeof completed);
        (void)ignored;
        ::_exit(0);
    }
    ::close(report[1]);
    DroppedFile file("vivod.txt");
    std::set<std::string> taken;
    int status = 0;
    for (;;) {
        try {
            if (file.Present()) {
                taken.insert(file.Take());
            }
        } catch (const platform::FileError&) {
            // vanished or in use between the test and the take: the next poll sees it
        }
        if (::waitpid(child, &status, WNOHANG) == child) {
            break;
        }
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer stalled: " << status;
    int completed = 0;
    ASSERT_EQ(::read(report[0], &completed, sizeof completed), ssize_t(sizeof completed));
    ::close(report[0]);
    int lost = 0;
    for (int trial = 1; trial <= completed; ++trial) {
        lost += taken.count(std::to_string(trial) + ":" + std::to_string(1 + trial % 3)) == 0;
    }
    std::printf("stress: %d trials, %d last versions lost\n", completed, lost);
    EXPECT_GT(completed, 100);
    EXPECT_EQ(lost, 0) << "of " << completed << " trials";
}

}  // namespace
