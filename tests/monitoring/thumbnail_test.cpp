#include "monitoring/thumbnail.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace monitoring {
namespace {

TEST(Thumbnail, AveragesWhatEachPixelCoversAndKeepsTheShape) {
    // Left half red, right half blue, with one-pixel stripes of black and white below.
    pixels::Bitmap frame(1920, 1080, 0xFF0000);
    for (int y = 0; y < 1080; ++y) {
        for (int x = 960; x < 1920; ++x) {
            frame.pixels[std::size_t(y) * 1920 + std::size_t(x)] = 0x0000FF;
        }
    }
    for (int y = 540; y < 1080; ++y) {
        for (int x = 0; x < 960; ++x) {
            frame.pixels[std::size_t(y) * 1920 + std::size_t(x)] = x % 2 ? 0xFFFFFF : 0x000000;
        }
    }
    const pixels::Bitmap small = Thumbnail(pixels::PixelView(frame), 480);
    ASSERT_EQ(small.width, 480);
    ASSERT_EQ(small.height, 270);
    EXPECT_EQ(small.At(10, 10), 0xFF0000u);
    EXPECT_EQ(small.At(470, 10), 0x0000FFu);
    EXPECT_EQ(small.At(10, 200), 0x808080u);  // the stripes' average, not one of them
}

TEST(Thumbnail, SmallAndEmptyFrames) {
    pixels::Bitmap small(300, 200, 0x123456), flat(4000, 2, 0x123456), none;
    EXPECT_EQ(Thumbnail(pixels::PixelView(small), 480).width, 300);
    EXPECT_EQ(Thumbnail(pixels::PixelView(flat), 480).height, 1);
    EXPECT_TRUE(Thumbnail(pixels::PixelView(none), 480).pixels.empty());
}

// A window's buffer may have rows farther apart than its width: only the view's pixels count.
TEST(Thumbnail, ReadsAViewWhoseRowsAreFartherApart) {
    pixels::Bitmap buffer(1000, 100, 0xFF0000);  // red beyond each row's 960 pixels
    for (int y = 0; y < 100; ++y) {
        std::fill_n(buffer.Row(y), 960, 0x00FF00u);
    }
    const pixels::PixelView view(buffer.pixels.data(), 960, 100, 1000);
    for (const pixels::Bitmap& made : {Thumbnail(view, 480), Thumbnail(view, 960)}) {
        for (int x : {0, made.width - 1}) {
            EXPECT_EQ(made.At(x, made.height - 1), 0x00FF00u) << made.width << " at " << x;
        }
    }
}

}  // namespace
}  // namespace monitoring
