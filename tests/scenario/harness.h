#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/display_window.h"
#include "tests/support/fake_window_system.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"
#include "toolkit/application.h"

namespace scenario {

using platform::Millis;
using testing_support::WriteFile;

struct Box {
    std::string text;
    std::string caption;
    toolkit::MessageIcon icon;
    Millis at;
};

// The whole program on virtual time in a scratch folder: a fake screen, fake sound.
class Harness : public ::testing::Test, public toolkit::MessageBoxObserver {
  protected:
    platform::ManualClock clock;
    testing_support::TempDir dir;
    testing_support::FakeWindowSystem windows{clock, {1920, 1080}};
    testing_support::FakeSoundOutput sound{clock};
    toolkit::Application app{clock, windows, "infoscreen", {std::nullopt, this}};
    std::vector<Box> boxes;
    // When set, each box is closed by a key press this long after it opened, as if someone
    // were there.
    std::optional<Millis> close_boxes_after;
    std::unique_ptr<app::DisplayWindow> display;
    // What Start gives the window besides the folder's files.
    app::DisplaySettings display_settings;
    bool worker_held_ = false;

    Harness() {
        // The slide worker's thread takes no virtual time.
        windows.settle = [this] {
            if (display && !worker_held_) {
                display->WaitForSlideWorker();
            }
            if (display) {
                display->DrainRequestEvents();
            }
        };
    }
    ~Harness() override { display.reset(); }

    // A slide decode that takes as long as the test likes: from `from` to `until`, the worker
    // starts nothing, and slide turns that need its slide wait.
    void HoldSlideWorker(Millis from, Millis until) {
        At(from, [this] {
            worker_held_ = true;
            display->HoldSlideWorker(true);
        });
        At(until, [this] {
            worker_held_ = false;
            display->HoldSlideWorker(false);
        });
    }

    void Opened(const std::string& text, const std::string& caption,
                toolkit::MessageIcon icon) override {
        boxes.push_back({text, caption, icon, clock.Now()});
        if (close_boxes_after) {
            windows.At(clock.Now() + *close_boxes_after,
                       [this] { windows.PressKey(platform::Key::Enter); });
        }
    }

    // A working folder: background, frame, settings; slides of the given colours.
    void WriteDemo(int seconds = 10, std::vector<pixels::Color> slides = {}) {
        WriteFile("bg.jpg", testing_support::SolidJpeg(64, 36, 0x336699));
        WriteFile("ramka.jpg", testing_support::SolidJpeg(64, 36, 0xFFFFEE));
        WriteSettings("CallFile=call.txt\r\nInterval=" + std::to_string(seconds) +
                      "\r\nSound0=snd\\gong.wav\r\nSound1=snd\\window1.wav\r\n"
                      "Sound2=snd\\window2.wav\r\nSound3=snd\\window3.wav\r\n");
        for (std::size_t i = 0; i < slides.size(); ++i) {
            WriteFile("img/" + std::string(1, char('a' + i)) + ".jpg",
                      testing_support::SolidJpeg(32, 18, slides[i]));
        }
    }
    void WriteSettings(const std::string& text) { WriteFile("Settings.ini", text); }

    // Creates the window and shows it: start-up runs, nothing is dispatched yet.
    void Start() {
        display = std::make_unique<app::DisplayWindow>(app, sound, display_settings);
        display->Show();
    }
    // Runs the main loop until the virtual time `until`.
    void RunUntil(Millis until) {
        windows.WakeAt(until);
        app.Run([this, until] { return clock.Now() >= until; });
    }
    void At(Millis when, std::function<void()> action) { windows.At(when, std::move(action)); }
    // Drops a request file at that time the way a queue program should: a temporary name in
    // the same folder, then a rename. Actions run before a tick due at the same moment.
    void Drop(Millis when, std::string path, std::string text) {
        At(when, [path, text] {
            WriteFile(path + ".tmp", text);
            std::rename((path + ".tmp").c_str(), path.c_str());
        });
    }

    // What reached the screen: only the changed parts of each frame are presented.
    pixels::Color ScreenAt(int x, int y) {
        app.Loop().Idle();
        const pixels::Bitmap& shown = windows.Get(display->Window()).frame;
        EXPECT_EQ(shown.At(x, y), display->Frame().At(x, y))
            << "not presented at " << x << ", " << y;
        return shown.At(x, y);
    }
    // The display mode (the views and timers of each mode are checked where it is made).
    bool TextMode() const { return display->DisplayMode().Current() == board::Mode::Text; }
    bool SlideMode() const { return display->DisplayMode().Current() == board::Mode::Slides; }
};

}  // namespace scenario
