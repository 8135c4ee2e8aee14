#include "tests/scenario/harness.h"

#include "app/program.h"

namespace scenario {
namespace {

using pixels::Rect;

class Startup : public Harness {};

TEST_F(Startup, LaysTheScreenOutFromTheScreenSize) {
    WriteDemo(15);
    Start();
    EXPECT_TRUE(boxes.empty());
    app::DisplayWindow& f = *display;
    EXPECT_EQ(f.BoundsRect(), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(f.Views().panel.BoundsRect(), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(f.Views().background.BoundsRect(), (Rect{1, 1, 1918, 1078}));
    EXPECT_EQ(f.Views().slide.BoundsRect(), (Rect{20, 40, 1880, 990}));
    EXPECT_EQ(f.Views().frame.BoundsRect(), (Rect{2020, 40, 1880, 990}));
    EXPECT_EQ(f.Views().slide.GetConstraints().MinWidth, 1880);
    EXPECT_EQ(f.Views().slide.GetConstraints().MaxWidth, 1920);
    EXPECT_EQ(f.Views().slide.GetConstraints().MinHeight, 990);
    EXPECT_EQ(f.Views().slide.GetConstraints().MaxHeight, 0);
    EXPECT_EQ(f.Views().version.Left(), 50);
    EXPECT_EQ(f.Views().version.Top(), 1065);
    EXPECT_EQ(f.Views().version.Font().pixel_height, 9);
    EXPECT_EQ(f.Views().board_text.Left(), 400);
    EXPECT_EQ(f.Views().board_text.Top(), 100);
    EXPECT_EQ(f.Views().board_text.GetConstraints().MaxHeight, 870);
    EXPECT_EQ(f.Settings().slide_seconds, 15);
    EXPECT_EQ(f.Timers().slide_turn.Interval(), 15000u);
    EXPECT_TRUE(f.Timers().slide_turn.Enabled() && f.Timers().board_poll.Enabled() &&
                f.Timers().call_poll.Enabled());
    EXPECT_FALSE(f.Timers().text_mode_timeout.Enabled());
    EXPECT_EQ(f.Timers().board_poll.Interval(), 200u);
    EXPECT_EQ(f.Timers().text_mode_timeout.Interval(), 120000u);
    EXPECT_EQ(f.Timers().call_poll.Interval(), 1000u);

    // The window is borderless, stay-on-top and covers the screen, normal bounds aside.
    const auto& window = windows.Get(f.Window());
    EXPECT_TRUE(window.options.borderless);
    EXPECT_TRUE(window.options.stay_on_top);
    EXPECT_TRUE(window.fill_screen);
    EXPECT_EQ(window.options.title, "infoscreen");
    EXPECT_EQ(f.WindowBounds(), (Rect{1180, 140, 1920, 1080}));

    // The background shows in the margins, the panel's bevel around it.
    EXPECT_TRUE(testing_support::Near(ScreenAt(10, 500), 0x336699));
    EXPECT_TRUE(testing_support::Near(ScreenAt(960, 1060), 0x336699));
    EXPECT_EQ(ScreenAt(0, 0), 0xFFFFFFu);
    EXPECT_EQ(ScreenAt(1919, 1079), 0x808080u);
}

// The slide view after start-up, by screen size: half the screen widened to 40 pixels less
// than its width, 90 pixels less than its height; narrow screens end at the smaller of
// W/2 + 80 and W, low ones at H/2; exact halves go to the even neighbour.
TEST_F(Startup, SlideViewLayoutByScreenSize) {
    struct Case {
        pixels::Size screen;
        Rect slide_view;
    };
    const Case cases[] = {
        {{1920, 1080}, {20, 40, 1880, 990}}, {{1366, 768}, {20, 40, 1326, 678}},
        {{1366, 765}, {20, 40, 1326, 675}},  {{240, 180}, {20, 40, 200, 90}},
        {{200, 180}, {20, 40, 180, 90}},     {{100, 180}, {20, 40, 100, 90}},
        {{1920, 150}, {20, 40, 1880, 75}},   {{1920, 165}, {20, 40, 1880, 82}},
        {{165, 180}, {20, 40, 162, 90}},     {{200, 150}, {20, 40, 180, 75}},
    };
    WriteDemo();
    for (const Case& c : cases) {
        windows.screen = c.screen;
        Start();
        EXPECT_EQ(display->Views().slide.BoundsRect(), c.slide_view)
            << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(display->Views().frame.Left(), c.screen.width + 100);
        EXPECT_EQ(display->Views().frame.Width(), c.slide_view.width);
    }
    EXPECT_LE(display->Views().board_text.GetConstraints().MaxHeight, 0);  // below zero: no limit
}

// With the board text recorded for a restart (the state folder, as the service has it) and
// without: the text taken while the box is open is this run's own, not one to show again.
class StartupWithoutSettings : public Startup, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartupWithoutSettings, TheBoxComesFirstAndTicksRunInsideIt) {
    WriteDemo();
    std::remove("Settings.ini");
    WriteFile("vivod.txt", "early");
    display_settings.state_folder = GetParam();
    At(5000, [&] {
        // The box is open, the main window not yet on screen; the board poll has run.
        EXPECT_FALSE(windows.Get(display->Window()).visible);
        EXPECT_FALSE(testing_support::Exists("vivod.txt"));
        EXPECT_EQ(display->Views().board_text.Caption(), "early\r");
        windows.PressKey(platform::Key::Enter);
    });
    Start();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Не удалось прочитать файл Settings.ini!");
    EXPECT_EQ(boxes[0].caption, "infoscreen");
    EXPECT_EQ(boxes[0].icon, toolkit::MessageIcon::None);
    EXPECT_EQ(boxes[0].at, 0);
    const auto& window = windows.Get(display->Window());
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(*window.shown_at, 5000);
    // Start-up went on: full layout, 10 s slides, slide view back in place under the text.
    EXPECT_EQ(display->Timers().slide_turn.Interval(), 10000u);
    EXPECT_TRUE(display->Timers().slide_turn.Enabled());
    EXPECT_EQ(display->Views().slide.Left(), 20);
    EXPECT_EQ(display->Views().frame.Left(), 2020);
    EXPECT_EQ(display->Views().board_text.Caption(), "early\r");
    EXPECT_TRUE(display->Timers().text_mode_timeout.Enabled());
    // The slides turn under the text until its 120 s from the take (the first poll, at 0.2 s)
    // are over.
    At(120199, [&] { EXPECT_EQ(display->Views().board_text.Caption(), "early\r"); });
    RunUntil(120300);
    EXPECT_EQ(display->Views().board_text.Caption(), "");
    EXPECT_FALSE(display->Timers().text_mode_timeout.Enabled());
}

INSTANTIATE_TEST_SUITE_P(RecordedOrNot, StartupWithoutSettings, ::testing::Values("", "state"));

TEST_F(Startup, MissingBackgroundIsReportedAndTheWindowShownAllTheSame) {
    WriteDemo();
    std::remove("bg.jpg");
    windows.At(100, [&] { windows.PressKey(platform::Key::Enter); });
    Start();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Cannot open file \"" + dir.path() + "/bg.jpg\". No such file or directory.");
    EXPECT_EQ(boxes[0].icon, toolkit::MessageIcon::Error);
    EXPECT_TRUE(windows.Get(display->Window()).visible);
    // Nothing after the background ran: no settings, no slide timer, the views where the window was
    // created.
    EXPECT_FALSE(display->Timers().slide_turn.Enabled());
    EXPECT_EQ(display->Timers().slide_turn.Interval(), 1000u);
    EXPECT_TRUE(display->Settings().call_file_name.empty());
    EXPECT_EQ(display->Views().board_text.Left(), 328);
    EXPECT_EQ(display->Views().slide.Left(), 9);
    EXPECT_EQ(ScreenAt(500, 20), toolkit::clBtnFace);
}

TEST_F(Startup, BrokenFrameEndsStartUpAfterLoadingIt) {
    WriteDemo(5);
    WriteFile("ramka.jpg", "not a jpeg");
    windows.At(100, [&] { windows.PressKey(platform::Key::Escape); });
    Start();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "JPEG error #53.");
    EXPECT_EQ(display->Timers().slide_turn.Interval(), 5000u);
    EXPECT_EQ(display->Views().slide.BoundsRect(), (Rect{20, 40, 1040, 990}));
    EXPECT_EQ(display->Views().version.Left(), 528);
    EXPECT_EQ(display->Views().board_text.Left(), 328);
}

TEST_F(Startup, SlideIntervalEdgeCases) {
    for (auto [seconds, interval] : std::vector<std::pair<std::string, std::uint32_t>>{
             {"0", 0u}, {"-5", 4294962296u}, {"3000000", 3000000000u}}) {
        WriteDemo();
        WriteSettings("CallFile=x\nInterval=" + seconds + "\n");
        display = std::make_unique<app::DisplayWindow>(app, sound);
        display->Show();
        EXPECT_EQ(display->Timers().slide_turn.Interval(), interval) << seconds;
    }
}

TEST_F(Startup, ProgramEndsWhenTheWindowIsClosed) {
    WriteDemo();
    windows.At(3000, [&] {
        windows.Post(
            {platform::EventKind::CloseRequested, windows.TopWindow(), platform::Key::Other, {}});
    });
    app::RunProgram(app, sound);
    EXPECT_EQ(clock.Now(), 3000);
}

// The frame view stands off screen in slide mode: it is not drawn, so a frame picture that
// cannot be decoded is reported when text mode first shows it, once, and the background shows
// where the frame would be.
TEST_F(Startup, AnUndecodableFrameIsReportedWhenTextModeFirstShowsIt) {
    WriteDemo();
    WriteFile("ramka.jpg", "");
    close_boxes_after = 100;
    Start();
    RunUntil(1000);
    EXPECT_TRUE(boxes.empty());
    Drop(1050, "vivod.txt", "first");
    Drop(3050, "vivod.txt", "second");
    RunUntil(4000);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "JPEG error #42.");
    EXPECT_EQ(boxes[0].at, 1200);
    EXPECT_EQ(display->Views().board_text.Caption(), "second\r");
    EXPECT_TRUE(testing_support::Near(ScreenAt(100, 900), 0x336699));
}

// After a change of screen size the views keep their distances of 20, 40, 20 and 50 pixels to
// the edges, within the limits of the start-up size.
TEST_F(Startup, TheViewsFollowAChangeOfScreenSize) {
    windows.screen = {1024, 768};
    WriteDemo();
    Start();
    EXPECT_EQ(display->Views().slide.BoundsRect(), (Rect{20, 40, 984, 678}));
    windows.screen = {1280, 1024};
    windows.Post({platform::EventKind::Resized, display->Window(), platform::Key::Other, {}});
    RunUntil(100);
    EXPECT_EQ(display->Views().slide.BoundsRect(), (Rect{20, 40, 1024, 934}));  // MaxWidth: 1024
    EXPECT_EQ(display->Views().frame.Top(), 40);
    EXPECT_EQ(display->Views().frame.Height(), 934);
    windows.screen = {1000, 700};
    windows.Post({platform::EventKind::Resized, display->Window(), platform::Key::Other, {}});
    RunUntil(200);
    EXPECT_EQ(display->Views().slide.BoundsRect(),
              (Rect{20, 40, 984, 678}));  // MinWidth, MinHeight
}

}  // namespace
}  // namespace scenario
