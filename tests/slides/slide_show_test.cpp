#include "slides/slide_show.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::WriteFile;

// Waits (in real time, bounded) until `ready` holds; the worker runs on its own thread.
template <typename Ready>
bool Eventually(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    return ready();
}

// A turn whose slide the worker is still decoding does not wait for it: the view stays as it
// is, and the turn is taken again when the worker says the slide is made.
TEST(SlideShow, ATurnDoesNotWaitForTheWorker) {
    testing_support::TempDir dir;
    std::filesystem::create_directory("img");
    WriteFile("img/big.jpg", testing_support::MakeJpeg(
                                 6000, 4000, [](int x, int y) { return pixels::Color(x ^ y); },
                                 testing_support::JpegKind::Progressive));
    std::atomic<int> made{0};
    toolkit::PictureWorker worker(nullptr, [&made] { ++made; });
    toolkit::PictureCache cache(0);
    toolkit::Image view;
    view.SetBounds(0, 0, 40, 30);
    platform::ManualClock clock;
    toolkit::PictureQuietRule quiet(clock);
    slides::SlideShow show(view, worker, cache, quiet);
    show.ListSlides();
    show.PrepareNext();
    ASSERT_TRUE(Eventually([&] { return worker.Busy(); })) << "the decode never started";

    show.ShowNext();
    EXPECT_TRUE(show.Waiting());
    EXPECT_EQ(view.CurrentPicture(), nullptr);
    EXPECT_EQ(show.NextIndex(), 0u);

    ASSERT_TRUE(Eventually([&] { return made > 0; })) << "the worker never said it was done";
    show.ShowNext();
    EXPECT_FALSE(show.Waiting());
    ASSERT_NE(view.CurrentPicture(), nullptr);
    EXPECT_TRUE(view.CurrentPicture()->Whole());
    EXPECT_EQ(show.NextIndex(), 1u);
    EXPECT_EQ(made, 1);
}

}  // namespace
