/*
 * Drives the application through a fake window system and a manual clock, so seconds of timers,
 * message boxes and announcements pass without real waiting. Key presses, clicks and the quit are
 * scheduled first, because Run(), MessageBox() and ShowException() block until something ends
 * them. The tests then compare what was recorded with the clock: box texts and opening times,
 * ticks, standard error and signs of life.
 */
#include "toolkit/application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/support/fake_window_system.h"
#include "toolkit/message_box.h"
#include "toolkit/timer.h"

namespace {

using platform::Key;
using testing_support::FakeWindowSystem;

TEST(ApplicationTitle, NameWithoutFolderAndExtensionInLowerCaseAfterTheFirst) {
    EXPECT_EQ(toolkit::ApplicationTitle("/usr/local/bin/infoscreen"), "infoscreen");
    // A backslash separates folders too, and the capitals after the first letter are lowered.
    EXPECT_EQ(toolkit::ApplicationTitle("C:\\Programs\\INFOSCREEN.EXE"), "Infoscreen");
    // The name ends at its first dot, not its last, which is also why a name starting with a dot
    // comes out empty.
    EXPECT_EQ(toolkit::ApplicationTitle("/opt/my.display.bin"), "my");
    EXPECT_EQ(toolkit::ApplicationTitle("Project1.exe"), "Project1");
    EXPECT_EQ(toolkit::ApplicationTitle("/x/.hidden"), "");
}

TEST(FullStop, AddedAfterCharactersAboveTheDot) {
    EXPECT_EQ(toolkit::WithFullStop("JPEG error #53"), "JPEG error #53.");
    EXPECT_EQ(toolkit::WithFullStop("Cannot open file"), "Cannot open file.");
    // The last characters here have codes up to that of the dot (0x2E), so nothing is added; the
    // slash below is 0x2F, the first to get one.
    for (const char* kept : {"", "Done.", "Stop!", "(x)", "trailing ", "a-", "a,"}) {
        EXPECT_EQ(toolkit::WithFullStop(kept), kept);
    }
    // The last byte is 0xB0, which is negative as a signed char, so the comparison has to be
    // unsigned.
    EXPECT_EQ(toolkit::WithFullStop("Ошибка"), "Ошибка.");
    EXPECT_EQ(toolkit::WithFullStop("a/"), "a/.");
}

// The fixture is itself the observer handed to the application, so it sees boxes as they open. The
// clock and the window system are declared before the application because it is built from them.
struct AppFixture : ::testing::Test, toolkit::MessageBoxObserver {
    platform::ManualClock clock;
    FakeWindowSystem windows{clock, {1024, 768}};
    toolkit::Application app{clock, windows, "infoscreen", {std::nullopt, this}};
    std::vector<std::string> boxes;
    std::vector<platform::Millis> opened;
    int error_reports = 0;
    // What else happens when a box opens.
    std::function<void()> on_open;

    void Opened(const std::string& text, const std::string& caption,
                toolkit::MessageIcon icon) override {
        boxes.push_back(text);
        opened.push_back(clock.Now());
        // Counts just the boxes that look like error reports: the program's name as caption and
        // the error icon.
        error_reports += caption == "infoscreen" && icon == toolkit::MessageIcon::Error;
        if (on_open) {
            on_open();
        }
    }
};

TEST_F(AppFixture, ErrorReportsStayBounded) {
    toolkit::Timer same(app.Loop());
    same.Start();
    same.SetInterval(100);
    // The handler throws on every tick, and the open report's own loop keeps the timers running,
    // so new errors arrive while earlier reports are still open.
    same.SetOnTimer([] { throw std::runtime_error("JPEG error #53"); });
    int counter = 0;
    toolkit::Timer different(app.Loop());
    different.Start();
    different.SetInterval(150);
    // A new number each time makes each text different, so the repeat rule does not apply and the
    // limit of three does.
    different.SetOnTimer([&] { throw std::runtime_error("error " + std::to_string(++counter)); });
    windows.QuitAt(2000);
    ::testing::internal::CaptureStderr();
    app.Run();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // The repeated error is shown once while its report is open; at most three are open.
    EXPECT_EQ(boxes, (std::vector<std::string>{"JPEG error #53.", "error 1.", "error 2."}));
    EXPECT_EQ(error_reports, 3);
    EXPECT_EQ(app.ReportsShown(), 3u);
    // What the fourth box would have shown is not lost without a word; the repeat is.
    EXPECT_NE(said.find("error report not shown, 3 are open: error 3."), std::string::npos) << said;
    EXPECT_EQ(said.find("JPEG"), std::string::npos) << said;
}

TEST_F(AppFixture, ClosedReportsAllowTheSameErrorAgain) {
    toolkit::Timer timer(app.Loop());
    timer.Start();
    timer.SetOnTimer([] { throw std::runtime_error("broken"); });
    // An Enter closes the report that is open, after which the same text may be shown again. The
    // quit at 3900 comes before a fourth report could open.
    for (platform::Millis t : {1500, 2500, 3500}) {
        windows.At(t, [this] { windows.PressKey(Key::Enter); });
    }
    windows.QuitAt(3900);
    app.Run();
    EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(AppFixture, MessageBoxClosesByKeysAndByTheOkButton) {
    for (Key key : {Key::Enter, Key::Space, Key::Escape}) {
        // Scheduled before the box opens, since MessageBox() returns only when the box has closed.
        windows.At(clock.Now() + 10, [this, key] { windows.PressKey(key); });
        app.MessageBox("text", "caption", toolkit::MessageIcon::None);
        EXPECT_EQ(windows.TopWindow(), 0u);
    }
    windows.At(clock.Now() + 10, [this] { windows.PressKey(Key::Other); });
    windows.At(clock.Now() + 20, [this] {
        platform::WindowId box = windows.TopWindow();
        const auto& window = windows.Get(box);
        EXPECT_FALSE(window.options.bounds.empty());
        // The box is centred on the screen.
        EXPECT_NEAR(window.options.bounds.left + window.options.bounds.width / 2, 512, 1);
        EXPECT_NEAR(window.options.bounds.top + window.options.bounds.height / 2, 384, 1);
        // Mouse positions count from the window's own corner, so the box's left and top are not
        // added. The point lies in the middle, 30 pixels above the bottom edge, on the OK button.
        pixels::Point ok{window.options.bounds.width / 2, window.options.bounds.height - 30};
        windows.Post({platform::EventKind::MouseDown, box, Key::Other, ok});
        windows.Post({platform::EventKind::MouseUp, box, Key::Other, ok});
    });
    platform::Millis before = clock.Now();
    app.MessageBox("text", "caption", toolkit::MessageIcon::None);
    EXPECT_EQ(clock.Now(), before + 20);  // another key did not close it; the click did
}

// During an announcement the loop waits without ticks; a report's nested loop would run them in
// the middle of it. The report waits until the wait is over, then shows.
TEST_F(AppFixture, AReportDuringAWaitWithoutTicksShowsAfterIt) {
    std::vector<platform::Millis> ticks;
    toolkit::Timer poll(app.Loop());
    poll.Start();
    poll.SetInterval(100);
    poll.SetOnTimer([&] { ticks.push_back(clock.Now()); });
    toolkit::Timer announce(app.Loop());
    announce.Start();
    announce.SetInterval(1000);
    announce.SetOnTimer([&] {
        // Stopped first, so the announcement happens once and does not start again after the wait.
        announce.Stop();
        // Holds the handler from 1000 to 4000; the error raised at 2000 falls inside that time.
        app.Loop().WaitWithoutTicks(clock.Now() + 3000);
    });
    // Closes the report 50 ms after it opens, so the loop is free again before the quit at 4500.
    on_open = [this] { windows.At(clock.Now() + 50, [this] { windows.PressKey(Key::Enter); }); };
    windows.At(2000, [&] { app.ShowException(std::runtime_error("picture broke")); });
    windows.QuitAt(4500);
    app.Run();
    ASSERT_EQ(opened, (std::vector<platform::Millis>{4000}));
    for (platform::Millis tick : ticks) {
        // Both ends are left out, because the poll timer may rightly tick at 1000, together with
        // the announcement, and at 4000, when the wait is over.
        EXPECT_FALSE(tick > 1000 && tick < 4000) << "tick at " << tick;
    }
}

// A box's own loop would run ticks inside the wait: it is refused, release builds included.
TEST_F(AppFixture, NoBoxOpensDuringAWaitWithoutTicks) {
    bool tried = false;
    toolkit::Timer announce(app.Loop());
    announce.Start();
    announce.SetOnTimer([&] {
        announce.Stop();
        windows.At(clock.Now() + 500, [&] {
            toolkit::MessageBox box(app, "text", "caption", toolkit::MessageIcon::None);
            // The throw is caught inside the scheduled call, so the wait goes on undisturbed. The
            // flag set next proves that this call ran at all; without it the test could pass with
            // nothing checked.
            EXPECT_THROW(box.ShowModal(), std::logic_error);
            tried = true;
        });
        app.Loop().WaitWithoutTicks(clock.Now() + 1000);
    });
    windows.QuitAt(3000);
    app.Run();
    EXPECT_TRUE(tried);
}

TEST_F(AppFixture, AnErrorWhileReportingGoesToStandardErrorAndTheProgramGoesOn) {
    // Throwing from the observer stands for a failure while the report is being opened. The log
    // line must then carry both errors, the new one in brackets and the original after it.
    on_open = [] { throw std::runtime_error("no font"); };
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(app.ShowException(std::runtime_error("JPEG error #53")));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged, "infoscreen: cannot show an error report (no font): JPEG error #53.\n");
}

// On an unattended screen every report also goes to standard error and closes by itself.
TEST(UnattendedApplication, ReportsCloseThemselvesAndAreLogged) {
    platform::ManualClock clock;
    FakeWindowSystem windows{clock, {1024, 768}};
    // The 5 is in seconds: with no key pressed, the report closes when the clock reaches 5000 ms.
    toolkit::Application app{clock, windows, "infoscreen", {5, nullptr}};
    testing::internal::CaptureStderr();
    app.ShowException(std::runtime_error("JPEG error #53"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "infoscreen: JPEG error #53.\n");
    EXPECT_EQ(clock.Now(), 5000);
    EXPECT_EQ(windows.TopWindow(), 0u);
}

// The service manager's watchdog: the loop says it is alive from every wait, the long wait of an
// announcement included, and says nothing while a handler is stuck.
struct RecordingStatus : platform::ServiceStatus {
    const platform::Clock& clock;
    explicit RecordingStatus(const platform::Clock& c) : clock(c) {}
    int ready = 0;
    std::vector<platform::Millis> alive;
    void Ready() override { ++ready; }
    // Asks for a sign of life every 500 ms, the figure the counts and gaps in the test below rest
    // on.
    std::optional<platform::Millis> AliveInterval() const override { return 500; }
    void Alive() override { alive.push_back(clock.Now()); }
};

TEST(Watchdog, TheLoopSaysItIsAliveDuringAnnouncementsAndNotWhenStuck) {
    platform::ManualClock clock;
    FakeWindowSystem windows{clock, {1024, 768}};
    RecordingStatus status{clock};
    toolkit::Application app{clock, windows, "infoscreen", {std::nullopt, nullptr, &status}};
    toolkit::Timer announce(app.Loop());
    announce.Start();
    announce.SetInterval(2000);
    announce.SetOnTimer([&] {
        announce.Stop();
        app.Loop().WaitWithoutTicks(clock.Now() + 5000);  // a long sound: 2 s to 7 s
    });
    toolkit::Timer stuck(app.Loop());
    stuck.Start();
    stuck.SetInterval(8000);
    stuck.SetOnTimer([&] {
        stuck.Stop();
        // Moves the clock without returning to the loop, so no wait takes place in which a sign of
        // life could be given.
        clock.Advance(4000);  // a handler that hangs from 8 s to 12 s
    });
    windows.QuitAt(14000);
    app.Run();
    auto beats_between = [&](platform::Millis from, platform::Millis to) {
        // Both ends are excluded: beats every 500 ms from 2500 to 6500 make nine inside 2000 to
        // 7000, and 12500, 13000 and 13500 make three in the last stretch.
        return std::count_if(status.alive.begin(), status.alive.end(),
                             [&](platform::Millis t) { return t > from && t < to; });
    };
    EXPECT_GE(beats_between(2000, 7000), 9);  // every 500 ms during the sound
    EXPECT_EQ(beats_between(8000, 12000), 0);
    EXPECT_GE(beats_between(12000, 14000), 3);
    for (std::size_t i = 1; i < status.alive.size(); ++i) {
        // Skips the gap made by the hang. As a pair starting before 8000 is still checked, the
        // last beat before the hang has to fall at 8000 itself.
        if (status.alive[i - 1] < 8000 || status.alive[i - 1] >= 12000) {
            EXPECT_LE(status.alive[i] - status.alive[i - 1], 500) << "at " << status.alive[i];
        }
    }
    EXPECT_EQ(status.ready, 0);  // no window was shown
    // A message box is a window too, so showing it is what reports the program ready.
    app.MessageBox("up", "caption", toolkit::MessageIcon::None);
    EXPECT_EQ(status.ready, 1);
}

}  // namespace
