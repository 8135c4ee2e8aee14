// The board: building the caption of a huge board file, and drawing a four-line board over
// the frame at 1920x1080 (the whole window, as the program draws it after a board file).
#include <benchmark/benchmark.h>

#include <memory>

#include "app/display_window.h"
#include "board/board_poller.h"
#include "tests/support/fake_window_system.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"
#include "toolkit/label.h"

namespace {

void CaptionOf100000Lines(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        text += "Талон A-" + std::to_string(i) + "\r\n";
    }
    toolkit::LineBuffer lines;
    toolkit::Label label;
    label.SetFontFamily("Comic Sans MS");
    label.SetFontBold(true);
    label.SetFontHeight(200);
    label.SetMaxHeight(870);
    for (auto _ : state) {
        lines.SetText(text);
        label.SetCaption(board::BoardText(lines));
        label.SetCaption("");
    }
    state.SetLabel("split, reverse and measure 100000 lines");
}
BENCHMARK(CaptionOf100000Lines)->Unit(benchmark::kMillisecond);

void DrawFourLineBoard(benchmark::State& state) {
    testing_support::TempDir dir;
    testing_support::WriteFile("bg.jpg", testing_support::SolidJpeg(1920, 1080, 0x336699));
    testing_support::WriteFile("ramka.jpg", testing_support::SolidJpeg(1880, 990, 0xFFFFEE));
    testing_support::WriteFile("Settings.ini", "CallFile=\r\nInterval=10\r\n");
    platform::ManualClock clock;
    testing_support::FakeWindowSystem windows(clock, {1920, 1080});
    testing_support::FakeSoundOutput sound(clock);
    toolkit::Application app(clock, windows, "infoscreen");
    app::DisplayWindow display(app, sound);
    display.Show();
    testing_support::WriteFile("vivod.txt", "text mode");
    windows.WakeAt(250);
    app.Run([&] { return clock.Now() >= 250; });
    int round = 0;
    for (auto _ : state) {
        // A new text each time, as the queue program writes it, taken at the next poll.
        testing_support::WriteFile("vivod.txt", "Окно " + std::to_string(round++ % 9) +
                                                    "\r\nТалон A-015\r\nTicket B-7\r\nWindow 3");
        display.DrainRequestEvents();
        const platform::Millis poll = clock.Now() + app::kBoardPollMillis;
        windows.WakeAt(poll);
        app.Run([&] { return clock.Now() >= poll; });
    }
    state.SetLabel("board file taken, laid out and drawn");
}
BENCHMARK(DrawFourLineBoard)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
