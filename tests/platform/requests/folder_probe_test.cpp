#include "platform/requests/folder_probe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using platform::FolderProbe;

// A check that hangs, as one at a file server that went away, until the test lets it return.
// Shared with the check, which may outlive the probe and the test's scope.
struct Hang {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    int checks = 0;
    bool returned = false;

    FolderProbe::Check Check(const std::shared_ptr<Hang>& self) {
        return [self] {
            std::unique_lock lock(self->mutex);
            ++self->checks;
            self->changed.notify_all();
            self->changed.wait(lock, [&] { return self->released; });
            self->returned = true;
            self->changed.notify_all();
        };
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    // A slow machine (qemu-user) may start the check only after the caller gave up on it.
    bool WaitStarted() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return checks > 0; });
    }
    bool WaitReturned() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return returned; });
    }
    int Checks() {
        std::lock_guard lock(mutex);
        return checks;
    }
};

TEST(FolderProbe, AFolderThatAnswersLogsNothing) {
    int checks = 0;
    // The bound is only a limit: a check that returns is seen at once.
    FolderProbe probe("/srv/site", 10'000, [&] { ++checks; });
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(probe.Answers());
    EXPECT_TRUE(probe.Answers());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(checks, 2);
}

// The server goes away: the caller waits for the bound once, and then not at all while the
// check hangs; no second check piles up behind it. Logged once each way.
TEST(FolderProbe, ACheckThatHangsBlocksNoCallerAndIsNotRepeated) {
    auto hang = std::make_shared<Hang>();
    FolderProbe probe("/srv/site", 1, hang->Check(hang));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(probe.Answers());
    ASSERT_TRUE(hang->WaitStarted());
    EXPECT_FALSE(probe.Answers());
    EXPECT_FALSE(probe.Answers());
    EXPECT_EQ(hang->Checks(), 1);
    hang->Release();
    ASSERT_TRUE(hang->WaitReturned());
    // The next check starts once that one is over; a busy machine may need a few tries to
    // return one within a millisecond.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        answered = probe.Answers();
    }
    EXPECT_TRUE(answered);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the request folder \"/srv/site\" does not answer within 1 ms (its file "
                        "server is away, or the mount hangs)"),
              std::string::npos)
        << said;
    const std::size_t first_end = said.find('\n');
    EXPECT_EQ(said.substr(first_end + 1),
              "infoscreen: the request folder \"/srv/site\" answers again\n")
        << said;
}

// A probe destroyed while its check hangs does not wait for it; the check returns later into
// state it still owns (the sanitizer builds would catch it otherwise).
TEST(FolderProbe, EndsWithoutWaitingForACheckThatHangs) {
    auto hang = std::make_shared<Hang>();
    {
        FolderProbe probe("/srv/site", 1, hang->Check(hang));
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(probe.Answers());
        ASSERT_TRUE(hang->WaitStarted());
        ::testing::internal::GetCapturedStderr();
    }
    hang->Release();
    EXPECT_TRUE(hang->WaitReturned());
}

}  // namespace
