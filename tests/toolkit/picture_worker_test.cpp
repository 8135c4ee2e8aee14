#include "toolkit/picture_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"
#include "toolkit/image.h"

namespace {

using testing_support::Near;
using testing_support::SolidJpeg;
using testing_support::TempDir;
using testing_support::WriteFile;

using testing_support::ReplaceFile;

struct Worker : ::testing::Test {
    TempDir dir;
    toolkit::PictureWorker worker;
    toolkit::Image view;
    Worker() { view.SetBounds(0, 0, 40, 30); }

    pixels::Color Shown() {
        pixels::Bitmap screen(40, 30);
        toolkit::Canvas canvas(screen);
        toolkit::PaintErrors errors;
        view.PaintTree(canvas, errors);
        return screen.At(20, 15);
    }
};

TEST_F(Worker, APreparedPictureIsShownWhileItsFileIsUnchanged) {
    WriteFile("a.jpg", SolidJpeg(64, 48, 0xE00000));
    worker.Prepare("a.jpg", {40, 30});
    worker.WaitIdle();
    view.LoadFromFile("a.jpg", &worker);
    EXPECT_TRUE(Near(Shown(), 0xE00000));
}

// The file decides at its turn, whatever was prepared from it: replaced, broken or repaired
// after it was prepared, it shows (or fails with) what it holds then. A failure keeps the
// picture on screen.
struct Change {
    const char* name;
    std::string prepared;
    std::string at_turn;
    pixels::Color shown;
    std::string error;  // empty: loads
};

class WorkerChange : public Worker, public ::testing::WithParamInterface<Change> {};

TEST_P(WorkerChange, TheFileAtItsTurnDecides) {
    const Change& c = GetParam();
    WriteFile("before.jpg", SolidJpeg(64, 48, 0xE00000));
    view.LoadFromFile("before.jpg", &worker);
    WriteFile("a.jpg", c.prepared);
    worker.Prepare("a.jpg", {40, 30});
    worker.WaitIdle();
    ReplaceFile("a.jpg", c.at_turn);
    try {
        view.LoadFromFile("a.jpg", &worker);
        EXPECT_TRUE(c.error.empty()) << "loaded";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), c.error);
    }
    EXPECT_TRUE(Near(Shown(), c.shown));
}

INSTANTIATE_TEST_SUITE_P(Table, WorkerChange,
                         ::testing::Values(Change{"replaced", SolidJpeg(64, 48, 0x00C000),
                                                  SolidJpeg(64, 48, 0x0000E0), 0x0000E0, ""},
                                           Change{"broken", SolidJpeg(64, 48, 0x00C000),
                                                  "this is no picture", 0xE00000, "JPEG error #53"},
                                           Change{"repaired", "this is no picture",
                                                  SolidJpeg(64, 48, 0x00C000), 0x00C000, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Worker, TheFileOnScreenUnchangedKeepsItsPixels) {
    WriteFile("a.jpg", SolidJpeg(64, 48, 0xE00000));
    view.LoadFromFile("a.jpg", &worker);
    Shown();
    const toolkit::Picture* first = view.CurrentPicture();
    worker.Prepare("a.jpg", {40, 30}, {*view.CurrentPicture()->Reusable()});
    view.LoadFromFile("a.jpg", &worker);
    EXPECT_EQ(view.CurrentPicture(), first);
    // Still opened at its turn: a file that went away is reported.
    std::filesystem::remove("a.jpg");
    EXPECT_THROW(view.LoadFromFile("a.jpg", &worker), std::runtime_error);
}

// Asking for another picture while one is being decoded: the new one comes, and the one in
// flight is dropped before it is finished (a finished decode would count).
TEST_F(Worker, AskingForAnotherPictureCancelsTheOneInFlight) {
    WriteFile("big.jpg", testing_support::MakeJpeg(
                             6000, 4000, [](int x, int y) { return pixels::Color(x * y); },
                             testing_support::JpegKind::Progressive));
    WriteFile("small.jpg", SolidJpeg(64, 48, 0x0000E0));
    platform::ManualClock clock;
    toolkit::PictureWorker timed(&clock);
    timed.Prepare("big.jpg", {40, 30});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!timed.Busy() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(timed.Busy()) << "the decode never started";
    timed.Prepare("small.jpg", {40, 30});
    timed.WaitIdle();
    view.LoadFromFile("small.jpg", &timed);
    EXPECT_TRUE(Near(Shown(), 0x0000E0));
    EXPECT_EQ(timed.DecodeTimesSoFar().decodes, 1u);
}

}  // namespace
