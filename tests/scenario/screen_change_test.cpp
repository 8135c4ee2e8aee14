#include "tests/scenario/harness.h"

namespace scenario {
namespace {

using pixels::Rect;

class ScreenChange : public Harness {
  protected:
    // The window's and its views' bounds, and the board text's place, as a line to compare.
    std::string Layout() {
        const app::DisplayViews& views = display->Views();
        auto text = [](const Rect& r) {
            return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                   std::to_string(r.width) + "x" + std::to_string(r.height);
        };
        return "window " + text(display->BoundsRect()) + "; panel " +
               text(views.panel.BoundsRect()) + "; background " +
               text(views.background.BoundsRect()) + "; slide " + text(views.slide.BoundsRect()) +
               "; frame " + text(views.frame.BoundsRect()) + "; text at " +
               std::to_string(views.board_text.Left()) + "," +
               std::to_string(views.board_text.Top()) + "; version at " +
               std::to_string(views.version.Left()) + "," + std::to_string(views.version.Top());
    }
};

// A TV replaced while the display runs: the window covers each new screen at once, the panel
// and the background follow it, the picture views keep their anchors within the limits that
// start-up set for the first screen (1024 wide at most here), the view not shown stays off
// the new screen, the labels stay; the board text and its time go on.
TEST_F(ScreenChange, TheWindowFollowsTheScreenAndTheViewsTheirAnchors) {
    windows.screen = {1024, 768};
    WriteDemo(10, {0xE00000});
    Start();
    Drop(500, "vivod.txt", "Окно 3");
    std::vector<std::string> layouts;
    const std::pair<Millis, pixels::Size> changes[] = {
        {2000, {1920, 1080}}, {3000, {3840, 2160}}, {4000, {1024, 768}}};
    for (const auto& change : changes) {
        const Millis at = change.first;
        const pixels::Size size = change.second;
        At(at, [this, size] { windows.ChangeScreen(size); });
        At(at + 1, [this, size, &layouts] {
            EXPECT_EQ(windows.ClientSize(display->Window()), size);
            EXPECT_TRUE(testing_support::Near(ScreenAt(size.width - 2, size.height - 2), 0x336699))
                << "inside the bottom right corner of " << size.width << "x" << size.height;
            EXPECT_TRUE(TextMode());
            EXPECT_EQ(display->Views().board_text.Caption(), "Окно 3\r");
            layouts.push_back(Layout());
        });
    }
    RunUntil(5000);
    ASSERT_EQ(layouts.size(), 3u);
    EXPECT_EQ(layouts[0],
              "window 0,0 1920x1080; panel 0,0 1920x1080; background 1,1 1918x1078; slide "
              "2020,40 1024x990; frame 20,40 1024x990; text at 400,100; version at 50,753");
    EXPECT_EQ(layouts[1],
              "window 0,0 3840x2160; panel 0,0 3840x2160; background 1,1 3838x2158; slide "
              "3940,40 1024x2070; frame 20,40 1024x2070; text at 400,100; version at 50,753");
    EXPECT_EQ(layouts[2],
              "window 0,0 1024x768; panel 0,0 1024x768; background 1,1 1022x766; slide "
              "1124,40 984x678; frame 20,40 984x678; text at 400,100; version at 50,753");
    EXPECT_EQ(display->Timers().text_mode_timeout.Due(), 120600);  // from the text's first poll
}

}  // namespace
}  // namespace scenario
