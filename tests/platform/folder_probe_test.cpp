#include "platform/folder_probe.h"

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

// A look that hangs, as one at a file server that went away, until the test lets it return.
// Shared with the look, which may outlive the probe and the test's scope.
struct Hang {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    int looks = 0;
    bool returned = false;

    FolderProbe::Look Look(const std::shared_ptr<Hang>& self) {
        return [self] {
            std::unique_lock lock(self->mutex);
            ++self->looks;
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
    bool WaitReturned() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return returned; });
    }
    int Looks() {
        std::lock_guard lock(mutex);
        return looks;
    }
};

TEST(FolderProbe, AFolderThatAnswersIsSaidToNoOne) {
    int looks = 0;
    // The bound is only a limit: a look that returns is heard at once.
    FolderProbe probe("/srv/site", 10'000, [&] { ++looks; });
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(probe.Answers());
    EXPECT_TRUE(probe.Answers());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(looks, 2);
}

// The server goes away: the caller waits for the bound once, and then not at all while the
// look hangs; no second look piles up behind it. Logged once each way.
TEST(FolderProbe, ALookThatHangsHoldsNoCallerUpAndIsNotRepeated) {
    auto hang = std::make_shared<Hang>();
    FolderProbe probe("/srv/site", 1, hang->Look(hang));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(probe.Answers());
    EXPECT_FALSE(probe.Answers());
    EXPECT_FALSE(probe.Answers());
    EXPECT_EQ(hang->Looks(), 1);
    hang->Release();
    ASSERT_TRUE(hang->WaitReturned());
    // The next look starts once that one is over; a busy machine may need a few tries to return
    // one within a millisecond.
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

// A probe ended while its look hangs does not wait for it; the look returns later into state
// it still owns (the sanitizer builds would see it otherwise).
TEST(FolderProbe, EndsWithoutWaitingForALookThatHangs) {
    auto hang = std::make_shared<Hang>();
    {
        FolderProbe probe("/srv/site", 1, hang->Look(hang));
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(probe.Answers());
        ::testing::internal::GetCapturedStderr();
    }
    hang->Release();
    EXPECT_TRUE(hang->WaitReturned());
}

}  // namespace
