#include "toolkit/thread_signal.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fake_window_system.h"
#include "toolkit/event_loop.h"

namespace {

struct SignalFixture : ::testing::Test {
    platform::ManualClock clock;
    testing_support::FakeWindowSystem windows{clock, {800, 600}};
    toolkit::EventLoop loop{clock, windows};
    toolkit::ThreadSignal signal{loop};
    std::thread other;

    ~SignalFixture() override {
        if (other.joinable()) {
            other.join();
        }
    }
};

// Raised on another thread while the loop sleeps until 5 s: the handler runs on the loop's
// thread as soon as the loop wakes, once for raises that came together.
TEST_F(SignalFixture, RaisesOnAnotherThreadRunTheHandlerOnceOnTheLoopsThread) {
    std::vector<std::thread::id> ran_on;
    std::vector<platform::Millis> ran_at;
    signal.SetOnRaised([&] {
        ran_on.push_back(std::this_thread::get_id());
        ran_at.push_back(clock.Now());
    });
    // Both raises are in before the loop looks: a loop that dispatched between them would
    // rightly run the handler twice.
    other = std::thread([this] {
        signal.Raise();
        signal.Raise();
    });
    other.join();
    windows.WakeAt(5000);
    loop.Run([&] { return clock.Now() >= 5000; });
    EXPECT_EQ(ran_on, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(ran_at, std::vector<platform::Millis>{0});
}

TEST_F(SignalFixture, WhatTheHandlerThrowsGoesToTheLoopsErrorHandler) {
    std::vector<std::string> errors;
    loop.SetOnError([&](const std::exception& error) { errors.push_back(error.what()); });
    signal.SetOnRaised([] { throw std::runtime_error("no such slide"); });
    signal.Raise();
    windows.WakeAt(1000);
    loop.Run([&] { return clock.Now() >= 1000; });
    EXPECT_EQ(errors, std::vector<std::string>{"no such slide"});
}

}  // namespace
