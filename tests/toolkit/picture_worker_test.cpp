#include "toolkit/picture_worker.h"

#include <gtest/gtest.h>

#include <filesystem>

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

    platform::Color Shown() {
        platform::Bitmap screen(40, 30);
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

TEST_F(Worker, AFileReplacedAfterItWasPreparedShowsTheNewContent) {
    WriteFile("a.jpg", SolidJpeg(64, 48, 0xE00000));
    worker.Prepare("a.jpg", {40, 30});
    worker.WaitIdle();
    ReplaceFile("a.jpg", SolidJpeg(64, 48, 0x0000E0));
    view.LoadFromFile("a.jpg", &worker);
    EXPECT_TRUE(Near(Shown(), 0x0000E0));
}

// Broken after it was prepared: the error comes at the slide's turn, from the file as it is
// then, and the picture on screen stays.
TEST_F(Worker, AFileBrokenAfterItWasPreparedFailsAtItsTurn) {
    WriteFile("a.jpg", SolidJpeg(64, 48, 0xE00000));
    WriteFile("b.jpg", SolidJpeg(64, 48, 0x00C000));
    view.LoadFromFile("a.jpg", &worker);
    worker.Prepare("b.jpg", {40, 30});
    worker.WaitIdle();
    ReplaceFile("b.jpg", "this is no picture");
    try {
        view.LoadFromFile("b.jpg", &worker);
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "JPEG error #53");
    }
    EXPECT_TRUE(Near(Shown(), 0xE00000));
}

// The other way round: broken when prepared, repaired before its turn.
TEST_F(Worker, AFileRepairedAfterItWasPreparedLoads) {
    WriteFile("a.jpg", "this is no picture");
    worker.Prepare("a.jpg", {40, 30});
    worker.WaitIdle();
    ReplaceFile("a.jpg", SolidJpeg(64, 48, 0x00C000));
    view.LoadFromFile("a.jpg", &worker);
    EXPECT_TRUE(Near(Shown(), 0x00C000));
}

TEST_F(Worker, TheFileOnScreenUnchangedKeepsItsPixels) {
    WriteFile("a.jpg", SolidJpeg(64, 48, 0xE00000));
    view.LoadFromFile("a.jpg", &worker);
    Shown();
    const toolkit::Picture* first = view.CurrentPicture();
    worker.Prepare("a.jpg", {40, 30}, first->Identity());
    view.LoadFromFile("a.jpg", &worker);
    EXPECT_EQ(view.CurrentPicture(), first);
    // Still opened at its turn: a file that went away is reported.
    std::filesystem::remove("a.jpg");
    EXPECT_THROW(view.LoadFromFile("a.jpg", &worker), std::runtime_error);
}

// A decode that is no longer wanted stops; the destructor does not wait for a whole decode.
TEST_F(Worker, AskingForAnotherPictureDropsTheOneInFlight) {
    WriteFile("big.jpg", testing_support::MakeJpeg(
                             3000, 2000, [](int x, int y) { return platform::Color(x * y); },
                             testing_support::JpegKind::Progressive));
    WriteFile("small.jpg", SolidJpeg(64, 48, 0x0000E0));
    worker.Prepare("big.jpg", {40, 30});
    worker.Prepare("small.jpg", {40, 30});
    view.LoadFromFile("small.jpg", &worker);
    EXPECT_TRUE(Near(Shown(), 0x0000E0));
    worker.Prepare("big.jpg", {40, 30});
}

}  // namespace
