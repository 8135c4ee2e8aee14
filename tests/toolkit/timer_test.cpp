#include "toolkit/timer.h"

#include <gtest/gtest.h>

#include "tests/support/fake_window_system.h"
#include "toolkit/event_loop.h"

namespace {

using testing_support::FakeWindowSystem;

struct LoopFixture : ::testing::Test {
    platform::ManualClock clock;
    FakeWindowSystem windows{clock, {800, 600}};
    toolkit::EventLoop loop{clock, windows};

    void RunUntil(platform::Millis end) {
        bool done = false;
        windows.At(end, [&] { done = true; });
        loop.Run([&] { return done; });
    }
};

TEST_F(LoopFixture, TimerNeedsEnabledIntervalAndHandler) {
    toolkit::Timer timer(loop);
    EXPECT_FALSE(timer.Enabled());  // created stopped
    EXPECT_EQ(timer.Interval(), 1000u);
    std::vector<platform::Millis> ticks;
    timer.SetOnTimer([&] { ticks.push_back(clock.Now()); });
    EXPECT_FALSE(timer.Due());  // not started yet
    timer.Start();
    EXPECT_EQ(timer.Due(), 1000);
    timer.SetInterval(0);
    EXPECT_FALSE(timer.Due());
    RunUntil(5000);
    EXPECT_TRUE(ticks.empty());
}

TEST_F(LoopFixture, StartKeepsThePhaseRestartAndAChangeBeginAFreshInterval) {
    toolkit::Timer timer(loop);
    timer.Start();
    std::vector<platform::Millis> ticks;
    timer.SetOnTimer([&] { ticks.push_back(clock.Now()); });
    windows.At(1500, [&] {
        timer.Start();  // started already: phase kept
        timer.SetInterval(1000);
    });
    windows.At(2500, [&] { timer.SetInterval(700); });  // a change restarts the countdown
    windows.At(4000, [&] {
        timer.Stop();
        timer.Start();
    });
    windows.At(5000, [&] { timer.Restart(); });
    RunUntil(6000);
    EXPECT_EQ(ticks, (std::vector<platform::Millis>{1000, 2000, 3200, 3900, 4700, 5700}));
}

// A paused poll resumes on its own grid: the next tick at or after the word, never sooner
// than the one it held back.
TEST_F(LoopFixture, APausedTimerResumesInItsPhase) {
    toolkit::Timer timer(loop);
    timer.Start();
    timer.SetInterval(200);
    std::vector<platform::Millis> ticks;
    timer.SetOnTimer([&] { ticks.push_back(clock.Now()); });
    windows.At(450, [&] { timer.Pause(); });
    windows.At(1130, [&] { timer.Resume(); });  // next tick of the grid: 1200
    windows.At(1250, [&] { timer.Pause(); });   // holds back 1400
    windows.At(1300, [&] { timer.Resume(); });  // still 1400
    windows.At(1450, [&] { timer.Pause(); });
    windows.At(1600, [&] { timer.Resume(); });  // on the grid: at once
    windows.At(1700, [&] { timer.Pause(); });
    windows.At(1750, [&] { timer.Restart(); });  // a fresh interval ends the pause
    RunUntil(2000);
    EXPECT_EQ(ticks, (std::vector<platform::Millis>{200, 400, 1200, 1400, 1600, 1950}));
}

TEST_F(LoopFixture, ASingleShotTimerTicksOnceAndCanBeStartedAgain) {
    toolkit::Timer timer(loop);
    timer.Start();
    timer.SetSingleShot(true);
    std::vector<platform::Millis> ticks;
    timer.SetOnTimer([&] {
        ticks.push_back(clock.Now());
        EXPECT_FALSE(timer.Enabled());  // stopped before the handler runs
    });
    RunUntil(3500);
    timer.Start();
    RunUntil(6000);
    EXPECT_EQ(ticks, (std::vector<platform::Millis>{1000, 4500}));
}

TEST_F(LoopFixture, TicksComeOnlyWhileALoopRunsAndDoNotPileUp) {
    toolkit::Timer timer(loop);
    timer.Start();
    std::vector<platform::Millis> ticks;
    timer.SetInterval(200);
    timer.SetOnTimer([&] {
        ticks.push_back(clock.Now());
        if (ticks.size() == 2) {
            clock.Advance(1000);  // a handler that blocks for a second
        }
    });
    clock.Advance(5000);  // no loop runs: nothing is dispatched meanwhile
    EXPECT_TRUE(ticks.empty());
    RunUntil(6500);
    // One tick for the whole wait, one more, then the blocked second collapses into one tick.
    ASSERT_GE(ticks.size(), 4u);
    EXPECT_EQ(ticks[0], 5000);
    EXPECT_EQ(ticks[1], 5200);
    EXPECT_EQ(ticks[2], 6200);
    EXPECT_EQ(ticks[3], 6400);
}

TEST_F(LoopFixture, AnErrorInAHandlerIsReportedAndTheTimerGoesOn) {
    toolkit::Timer timer(loop);
    timer.Start();
    int errors = 0;
    loop.SetOnError([&](const std::exception&) { ++errors; });
    timer.SetOnTimer([] { throw std::runtime_error("boom"); });
    RunUntil(3500);
    EXPECT_EQ(errors, 3);
}

TEST_F(LoopFixture, WaitWithoutTicksRunsNoHandler) {
    toolkit::Timer timer(loop);
    timer.Start();
    int ticks = 0;
    timer.SetOnTimer([&] { ++ticks; });
    loop.WaitWithoutTicks(5000);
    EXPECT_EQ(clock.Now(), 5000);
    EXPECT_EQ(ticks, 0);
    RunUntil(5100);
    EXPECT_EQ(ticks, 1);  // the ticks that fell due meanwhile come as one
}

}  // namespace
