#include "board/display_mode.h"

#include <gtest/gtest.h>

#include "board/board_poller.h"
#include "platform/clock.h"
#include "tests/support/fake_window_system.h"
#include "toolkit/event_loop.h"

namespace {

using board::Mode;

// The views and timers of the two modes, on a screen 1920 pixels wide.
class DisplayModeTest : public ::testing::Test {
  protected:
    platform::ManualClock clock;
    testing_support::FakeWindowSystem windows{clock, {1920, 1080}};
    toolkit::EventLoop loop{clock, windows};
    toolkit::Image slide_view;
    toolkit::Image frame_view;
    toolkit::Label board_text;
    toolkit::Timer slide_timer{loop};
    toolkit::Timer text_mode_timeout{loop};
    int screen_width = 1920;
    board::DisplayMode mode{{slide_view, frame_view, board_text, slide_timer, text_mode_timeout,
                             [this] { return screen_width; }}};

    void ExpectSlides() {
        EXPECT_EQ(mode.Current(), Mode::Slides);
        EXPECT_EQ(slide_view.Left(), 20);
        EXPECT_EQ(frame_view.Left(), screen_width + 100);
        EXPECT_EQ(board_text.Caption(), "");
        EXPECT_TRUE(slide_timer.Enabled());
        EXPECT_FALSE(text_mode_timeout.Enabled());
    }
    void ExpectText(const std::string& text) {
        EXPECT_EQ(mode.Current(), Mode::Text);
        EXPECT_EQ(frame_view.Left(), 20);
        EXPECT_EQ(slide_view.Left(), screen_width + 100);
        EXPECT_EQ(board_text.Caption(), text);
        EXPECT_FALSE(slide_timer.Enabled());
        EXPECT_TRUE(text_mode_timeout.Enabled());
    }
};

TEST_F(DisplayModeTest, EachSwitchSetsEveryPartOfItsMode) {
    text_mode_timeout.SetEnabled(false);
    mode.EnterText("B\rA\r");
    ExpectText("B\rA\r");
    screen_width = 1280;  // the off-screen place follows the screen
    mode.EnterSlides();
    ExpectSlides();
    mode.EnterText("again\r");
    ExpectText("again\r");
}

TEST_F(DisplayModeTest, StartUpPlacementAndClearingTouchOnlyTheirOwnParts) {
    slide_timer.SetEnabled(false);
    board_text.SetCaption("kept");
    mode.PlaceViewsForSlides();
    EXPECT_EQ(slide_view.Left(), 20);
    EXPECT_EQ(frame_view.Left(), 2020);
    EXPECT_EQ(board_text.Caption(), "kept");
    EXPECT_FALSE(slide_timer.Enabled());

    mode.EnterText("text");
    mode.ClearText();
    EXPECT_EQ(board_text.Caption(), "");
    EXPECT_EQ(mode.Current(), Mode::Text);
}

TEST(ParseBoardFile, AnAtSignLineAsksForSlidesAnythingElseIsText) {
    struct Case {
        std::string file;
        bool back_to_slides;
        std::string text;
    };
    const Case cases[] = {{"@", true, ""},
                          {"@\r\nignored\r\n", true, ""},
                          {"@ ", false, "@ \r"},
                          {"", false, ""},
                          {"A\r\nB\nC", false, "C\rB\rA\r"},
                          {std::string("a\nb\0c", 5), false, "b\ra\r"}};
    for (const Case& c : cases) {
        const board::BoardRequest request = board::ParseBoardFile(c.file);
        EXPECT_EQ(request.back_to_slides, c.back_to_slides) << c.file;
        EXPECT_EQ(request.text, c.text) << c.file;
    }
}

}  // namespace
