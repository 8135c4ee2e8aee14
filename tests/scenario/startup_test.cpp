#include "tests/scenario/harness.h"

#include "app/program.h"

namespace scenario {
namespace {

using platform::Rect;

class Startup : public Harness {};

TEST_F(Startup, LaysTheScreenOutFromTheScreenSize) {
    WriteDemo(15);
    Start();
    EXPECT_TRUE(boxes.empty());
    app::TForm1& f = *form;
    EXPECT_EQ(app::Form1, &f);
    EXPECT_EQ(f.BoundsRect(), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(f.Panel1.BoundsRect(), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(f.Image3.BoundsRect(), (Rect{1, 1, 1918, 1078}));
    EXPECT_EQ(f.Image1.BoundsRect(), (Rect{20, 40, 1880, 990}));
    EXPECT_EQ(f.Image2.BoundsRect(), (Rect{2020, 40, 1880, 990}));
    EXPECT_EQ(f.Image1.GetConstraints().MinWidth, 1880);
    EXPECT_EQ(f.Image1.GetConstraints().MaxWidth, 1920);
    EXPECT_EQ(f.Image1.GetConstraints().MinHeight, 990);
    EXPECT_EQ(f.Image1.GetConstraints().MaxHeight, 0);
    EXPECT_EQ(f.Label1.Left(), 165);
    EXPECT_EQ(f.Label1.Font().pixel_height, 33);
    EXPECT_EQ(f.Label2.Left(), 50);
    EXPECT_EQ(f.Label2.Top(), 1065);
    EXPECT_EQ(f.Label2.Font().pixel_height, 9);
    EXPECT_EQ(f.Label3.Left(), 400);
    EXPECT_EQ(f.Label3.Top(), 100);
    EXPECT_EQ(f.Label3.GetConstraints().MaxHeight, 870);
    EXPECT_EQ(f.Label4.Left(), 100);
    EXPECT_EQ(f.Label4.Top(), 960);
    EXPECT_EQ(f.Memo3.Left(), 2020);
    EXPECT_EQ(f.Memo.Left(), 2020);
    EXPECT_EQ(f.Memo1.Left(), 32);
    EXPECT_EQ(f.Settings.SlideSeconds, 15);
    EXPECT_EQ(f.Timer1.Interval(), 15000u);
    EXPECT_TRUE(f.Timer1.Enabled() && f.Timer2.Enabled() && f.Timer3.Enabled());
    EXPECT_FALSE(f.Timer4.Enabled());
    EXPECT_EQ(f.Timer2.Interval(), 200u);
    EXPECT_EQ(f.Timer4.Interval(), 120000u);
    EXPECT_EQ(f.Memo.Lines.Count(), 0u);
    EXPECT_EQ(f.Memo1.Lines.Count(), 0u);  // the design-time line is gone
    EXPECT_EQ(f.Memo2.Lines.Line(0), "Memo2");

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

TEST_F(Startup, SmallScreenLayout) {
    windows.screen = {200, 150};
    WriteDemo();
    Start();
    EXPECT_EQ(form->Image1.BoundsRect(), (Rect{20, 40, 180, 75}));
    EXPECT_LE(form->Label3.GetConstraints().MaxHeight, 0);  // below zero: no limit
}

TEST_F(Startup, WithoutSettingsTheBoxComesFirstAndTicksRunInsideIt) {
    WriteDemo();
    std::remove("Settings.ini");
    WriteFile("vivod.txt", "early");
    At(5000, [&] {
        // The box is open, the main window not yet on screen; the board poll has run.
        EXPECT_FALSE(windows.Get(form->Window()).visible);
        EXPECT_FALSE(testing_support::Exists("vivod.txt"));
        EXPECT_EQ(form->Label3.Caption(), "early\r");
        windows.PressKey(platform::Key::Enter);
    });
    form = std::make_unique<app::TForm1>(app, sound);
    form->Show();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Не удалось прочитать файл Settings.ini!");
    EXPECT_EQ(boxes[0].caption, "infoscreen");
    EXPECT_EQ(boxes[0].icon, toolkit::MessageIcon::None);
    EXPECT_EQ(boxes[0].at, 0);
    const auto& window = windows.Get(form->Window());
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(*window.shown_at, 5000);
    // Start-up went on: full layout, 10 s slides, slide view back in place under the text.
    EXPECT_EQ(form->Timer1.Interval(), 10000u);
    EXPECT_TRUE(form->Timer1.Enabled());
    EXPECT_EQ(form->Image1.Left(), 20);
    EXPECT_EQ(form->Image2.Left(), 2020);
    EXPECT_EQ(form->Label3.Caption(), "early\r");
    EXPECT_TRUE(form->Timer4.Enabled());
}

TEST_F(Startup, MissingBackgroundIsReportedAndTheWindowShownAllTheSame) {
    WriteDemo();
    std::remove("bg.jpg");
    windows.At(100, [&] { windows.PressKey(platform::Key::Enter); });
    Start();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Cannot open file \"" + dir.path() + "/bg.jpg\". No such file or directory.");
    EXPECT_EQ(boxes[0].icon, toolkit::MessageIcon::Error);
    EXPECT_TRUE(windows.Get(form->Window()).visible);
    // Nothing after the background ran: no settings, no slide timer, description layout.
    EXPECT_FALSE(form->Timer1.Enabled());
    EXPECT_EQ(form->Timer1.Interval(), 1000u);
    EXPECT_TRUE(form->Settings.CallFileName.empty());
    EXPECT_EQ(form->Label3.Left(), 328);
    EXPECT_EQ(form->Image1.Left(), 9);
    EXPECT_EQ(ScreenAt(500, 20), toolkit::clBtnFace);
}

TEST_F(Startup, BrokenFrameEndsStartUpAfterLoadingIt) {
    WriteDemo(5);
    WriteFile("ramka.jpg", "not a jpeg");
    windows.At(100, [&] { windows.PressKey(platform::Key::Escape); });
    Start();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "JPEG error #53.");
    EXPECT_EQ(form->Timer1.Interval(), 5000u);
    EXPECT_EQ(form->Image1.BoundsRect(), (Rect{20, 40, 1040, 990}));
    EXPECT_EQ(form->Label2.Left(), 528);
    EXPECT_EQ(form->Label3.Left(), 328);
}

TEST_F(Startup, SlideIntervalEdgeCases) {
    for (auto [seconds, interval] : std::vector<std::pair<std::string, std::uint32_t>>{
             {"0", 0u}, {"-5", 4294962296u}, {"3000000", 3000000000u}}) {
        WriteDemo();
        WriteSettings("CallFile=x\nInterval=" + seconds + "\n");
        form = std::make_unique<app::TForm1>(app, sound);
        form->Show();
        EXPECT_EQ(form->Timer1.Interval(), interval) << seconds;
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
    EXPECT_EQ(app::Form1, nullptr);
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
    EXPECT_EQ(form->Label3.Caption(), "second\r");
    EXPECT_TRUE(testing_support::Near(ScreenAt(100, 900), 0x336699));
}

// After a change of screen size the views keep their distances of 20, 40, 20 and 50 pixels to
// the edges, within the limits of the start-up size.
TEST_F(Startup, TheViewsFollowAChangeOfScreenSize) {
    windows.screen = {1024, 768};
    WriteDemo();
    Start();
    EXPECT_EQ(form->Image1.BoundsRect(), (Rect{20, 40, 984, 678}));
    windows.screen = {1280, 1024};
    windows.Post({platform::EventKind::Resized, form->Window(), platform::Key::Other, {}});
    RunUntil(100);
    EXPECT_EQ(form->Image1.BoundsRect(), (Rect{20, 40, 1024, 934}));  // MaxWidth: 1024
    EXPECT_EQ(form->Image2.Top(), 40);
    EXPECT_EQ(form->Image2.Height(), 934);
    windows.screen = {1000, 700};
    windows.Post({platform::EventKind::Resized, form->Window(), platform::Key::Other, {}});
    RunUntil(200);
    EXPECT_EQ(form->Image1.BoundsRect(), (Rect{20, 40, 984, 678}));  // MinWidth, MinHeight
}

}  // namespace
}  // namespace scenario
