#include "platform/system/file_publisher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "tests/support/temp_dir.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Only a regular file or nothing is ever replaced, and nothing is written into or through
// what stands at the temporary name: a FIFO there would block the writer for ever, a link
// would write elsewhere (as root, a thumbnail path of /dev/null would replace /dev/null).
TEST(ReplaceWholeFile, ReplacesOnlyARegularFileOrNothing) {
    TempDir dir;
    WriteFile("target.txt", "elsewhere");
    ASSERT_EQ(::mkfifo("fifo.prom", 0644), 0);
    ASSERT_EQ(::mkfifo(".fifo-temporary.prom.tmp", 0644), 0);
    ASSERT_EQ(::symlink("target.txt", "link.prom"), 0);
    ASSERT_EQ(::symlink("target.txt", ".link-temporary.prom.tmp"), 0);
    ASSERT_EQ(::symlink("/dev/null", "null.jpg"), 0);
    ASSERT_EQ(::mkdir("folder.prom", 0755), 0);
    for (const char* path : {"fifo.prom", "fifo-temporary.prom", "link.prom", "link-temporary.prom",
                             "null.jpg", "folder.prom", "/dev/full"}) {
        EXPECT_THROW(platform::ReplaceWholeFile(path, "new"), platform::NotRegularFile) << path;
    }
    EXPECT_EQ(ReadFile("target.txt"), "elsewhere");
    struct stat status {};
    ASSERT_EQ(::lstat(".fifo-temporary.prom.tmp", &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));

    // A regular file is replaced, and a temporary left by a write cut short is no obstacle.
    WriteFile("metrics.prom", "old");
    WriteFile(".metrics.prom.tmp", "half");
    platform::ReplaceWholeFile("metrics.prom", "new");
    EXPECT_EQ(ReadFile("metrics.prom"), "new");
    EXPECT_FALSE(testing_support::Exists(".metrics.prom.tmp"));
    platform::ReplaceWholeFile("fresh.prom", "first");
    EXPECT_EQ(ReadFile("fresh.prom"), "first");
}

// A write stuck in the file system (a share gone away) does not keep the program from ending:
// the publisher lets go of it after a bounded wait. A failed write is reported for the caller
// to try again.
TEST(FilePublisher, AHungWriteDoesNotHoldUpTheEnd) {
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    std::promise<void> started;
    auto publisher = std::make_unique<platform::FilePublisher>(
        [&started, released](const std::string&, std::string_view) {
            started.set_value();
            released.wait();
        });
    publisher->Publish("stuck.prom", Bytes("x"));
    started.get_future().wait();
    const auto before = std::chrono::steady_clock::now();
    publisher.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    release->set_value();  // the thread ends on its own, touching nothing of the publisher
}

TEST(FilePublisher, SaysWhenTheLastWriteOfAPathFailed) {
    TempDir dir;
    platform::FilePublisher publisher;
    publisher.Publish("missing-folder/thumbnail.jpg", Bytes("jpeg"));
    publisher.Publish("thumbnail.jpg", Bytes("jpeg"));
    publisher.Flush();
    EXPECT_TRUE(publisher.LastWriteFailed("missing-folder/thumbnail.jpg"));
    EXPECT_FALSE(publisher.LastWriteFailed("thumbnail.jpg"));
    EXPECT_EQ(ReadFile("thumbnail.jpg"), "jpeg");
}

}  // namespace
