#include "platform/requests/folder_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace {

using testing_support::ReplaceFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(FolderWatch, OnlyFileSystemsWhoseChangesAreAllSeenHereAreWatched) {
    const struct {
        long type;
        bool seen;
    } cases[] = {{0xEF53, true},
                 {0x01021994, true},
                 {0x9123683E, true},
                 {0x794C7630, true},
                 {0x6969, false},
                 {long(0xFF534D42), false},
                 {long(0xFE534D42), false},
                 {0x65735546, false},
                 {0x01021997, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ChangesSeenHere(c.type), c.seen) << std::hex << c.type;
    }
}

// Changes for the watched name only; the folder replaced is a change, and the new one is watched.
TEST(FolderWatch, TellsOfTheFileAndFollowsTheFolder) {
    TempDir dir;
    ::mkdir("box", 0755);
    platform::FolderWatch watch("box/call.txt", {});
    ASSERT_TRUE(watch.Watching());
    EXPECT_TRUE(watch.TakeChanged());  // look once: something may have come before the watch
    EXPECT_FALSE(watch.TakeChanged());

    WriteFile("box/other.txt", "x");
    watch.Drain();
    EXPECT_FALSE(watch.TakeChanged());
    ReplaceFile("box/call.txt", "1\n");  // a temporary renamed into place
    watch.Drain();
    EXPECT_TRUE(watch.TakeChanged());

    ASSERT_EQ(std::rename("box", "old-box"), 0);
    watch.Drain();
    EXPECT_TRUE(watch.TakeChanged());
    EXPECT_FALSE(watch.Watching());  // no folder at the path
    ::mkdir("box", 0755);
    ASSERT_TRUE(watch.Watching());
    watch.TakeChanged();
    WriteFile("old-box/call.txt", "2\n");  // the folder that went is no longer watched
    watch.Drain();
    EXPECT_FALSE(watch.TakeChanged());
    WriteFile("box/call.txt", "3\n");
    watch.Drain();
    EXPECT_TRUE(watch.TakeChanged());
}

// Events lost to an overflowing queue may have been ours: an overflow counts as a change.
TEST(FolderWatch, AnOverflowingQueueCountsAsAChange) {
    TempDir dir;
    long most = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> most;
    if (most > 100000) {
        GTEST_SKIP() << "the kernel queues " << most << " events";
    }
    platform::FolderWatch watch("vivod.txt", {});
    ASSERT_TRUE(watch.Watching());
    watch.TakeChanged();
    for (long i = 0; i <= most; ++i) {
        ::close(::creat(("f" + std::to_string(i)).c_str(), 0644));
    }
    watch.Drain();
    EXPECT_TRUE(watch.TakeChanged());
}

// The watch's own thread tells as soon as the file comes.
TEST(FolderWatch, ItsThreadPassesTheWordOn) {
    TempDir dir;
    std::atomic<int> told{0};
    platform::FolderWatch watch("vivod.txt", [&] { ++told; });
    ASSERT_TRUE(watch.Watching());
    WriteFile("vivod.txt", "text");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (told == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(told.load(), 0);
}

}  // namespace
