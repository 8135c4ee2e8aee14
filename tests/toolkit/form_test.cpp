#include "toolkit/form.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/fake_window_system.h"
#include "toolkit/application.h"

namespace {

using platform::EventKind;
using testing_support::FakeWindowSystem;

struct FormFixture : ::testing::Test, toolkit::MessageBoxObserver {
    platform::ManualClock clock;
    FakeWindowSystem windows{clock, {1280, 720}};
    toolkit::Application app{clock, windows, "infoscreen", {std::nullopt, this}};
    std::vector<std::string> boxes;

    void Opened(const std::string& text, const std::string&, toolkit::MessageIcon) override {
        boxes.push_back(text);
    }
};

// The window is made as the form is set, the show handler runs before it is on screen (so it
// comes up laid out), and an error in the handler is reported without keeping it off screen.
TEST_F(FormFixture, ShowMakesTheWindowRunsTheHandlerThenPutsItOnScreen) {
    toolkit::Form form(app);
    form.SetWindowLeft(10);
    form.SetWindowTop(20);
    form.SetWindowWidth(300);
    form.SetWindowHeight(200);
    form.SetBorderStyle(toolkit::BorderStyle::None);
    form.SetFormStyle(toolkit::FormStyle::StayOnTop);
    form.SetWindowState(toolkit::WindowState::Maximized);
    bool visible_in_handler = true;
    form.SetOnShow([&] {
        visible_in_handler = windows.Get(form.Window()).visible;
        throw std::runtime_error("Cannot open file \"bg.jpg\"");
    });
    form.Show();
    const FakeWindowSystem::Window& window = windows.Get(form.Window());
    EXPECT_EQ(window.options.title, "infoscreen");
    EXPECT_EQ(window.options.bounds.left, 10);
    EXPECT_EQ(window.options.bounds.top, 20);
    EXPECT_EQ(window.options.bounds.width, 300);
    EXPECT_EQ(window.options.bounds.height, 200);
    EXPECT_TRUE(window.options.borderless && window.options.stay_on_top);
    EXPECT_FALSE(visible_in_handler);
    EXPECT_TRUE(window.visible && window.fill_screen);
    // The client area follows the maximised window.
    EXPECT_EQ(form.Width(), 1280);
    EXPECT_EQ(form.Height(), 720);
    windows.QuitAt(1000);
    app.Run();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("bg.jpg"), std::string::npos);
    form.Show();                              // once shown, showing again changes nothing
    EXPECT_EQ(windows.Created().size(), 2u);  // the form's and the report's
}

// Closing the window ends the program.
TEST_F(FormFixture, ClosingTheWindowEndsTheProgram) {
    toolkit::Form form(app);
    form.Show();
    windows.At(500, [&] {
        windows.Post({EventKind::CloseRequested, form.Window(), platform::Key::Other, {}});
    });
    app.Run();
    EXPECT_EQ(clock.Now(), 500);
}

}  // namespace
