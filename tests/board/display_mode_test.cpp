#include "board/display_mode.h"

#include <gtest/gtest.h>

#include "board/board_poller.h"
#include "platform/system/clock.h"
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

    void SetUp() override {
        slide_timer.SetInterval(10000);
        text_mode_timeout.SetInterval(120000);
        slide_timer.SetOnTimer([] {});
        text_mode_timeout.SetOnTimer([] {});
    }
    // Which picture view stands where the slides are shown; the other stands off screen.
    bool SlideViewShown() const {
        return slide_view.Left() == 20 && frame_view.Left() == screen_width + 100;
    }
    bool FrameViewShown() const {
        return frame_view.Left() == 20 && slide_view.Left() == screen_width + 100;
    }
};

// What a viewer sees through a board text and its return: the rotation stops while the text
// stands, a second text does not lengthen the 120 s, and the slides come back a full interval
// after the return, the frame picture going off the (meanwhile narrower) screen.
TEST_F(DisplayModeTest, TextStopsTheRotationForItsOwn120SecondsAndTheSlidesComeBackAfresh) {
    mode.EnterSlides();
    clock.Set(5000);
    mode.EnterText("B\rA\r");
    EXPECT_EQ(mode.Current(), Mode::Text);
    EXPECT_TRUE(FrameViewShown());
    EXPECT_EQ(board_text.Caption(), "B\rA\r");
    EXPECT_EQ(slide_timer.Due(), std::nullopt);
    EXPECT_EQ(text_mode_timeout.Due(), 125000);

    clock.Set(65000);
    mode.EnterText("again\r");
    EXPECT_EQ(board_text.Caption(), "again\r");
    EXPECT_EQ(text_mode_timeout.Due(), 125000);  // the timeout keeps its phase

    clock.Set(70000);
    screen_width = 1280;
    mode.EnterSlides();
    EXPECT_EQ(mode.Current(), Mode::Slides);
    EXPECT_TRUE(SlideViewShown());
    EXPECT_EQ(board_text.Caption(), "");
    EXPECT_EQ(slide_timer.Due(), 80000);
    EXPECT_EQ(text_mode_timeout.Due(), std::nullopt);
}

// A board text taken while the settings box held the start-up open: the start-up still puts
// the slide view in place and starts the rotation, and the text, its mode and its timeout stay.
TEST_F(DisplayModeTest, TheStartUpStartsTheRotationUnderABoardTextTakenBeforeIt) {
    mode.EnterText("early");
    clock.Set(3000);
    mode.StartSlidesAtStartUp();
    EXPECT_TRUE(SlideViewShown());
    EXPECT_EQ(slide_timer.Due(), 13000);
    EXPECT_EQ(mode.Current(), Mode::Text);
    EXPECT_EQ(board_text.Caption(), "early");
    EXPECT_EQ(text_mode_timeout.Due(), 120000);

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
