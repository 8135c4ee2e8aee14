#include "monitoring/thumbnail.h"

#include <gtest/gtest.h>

namespace monitoring {
namespace {

TEST(Thumbnail, AveragesWhatEachPixelCoversAndKeepsTheShape) {
    // Left half red, right half blue, with one-pixel stripes of black and white below.
    platform::Bitmap frame(1920, 1080, 0xFF0000);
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
    const platform::Bitmap small = Thumbnail(frame, 480);
    ASSERT_EQ(small.width, 480);
    ASSERT_EQ(small.height, 270);
    EXPECT_EQ(small.At(10, 10), 0xFF0000u);
    EXPECT_EQ(small.At(470, 10), 0x0000FFu);
    EXPECT_EQ(small.At(10, 200), 0x808080u);  // the stripes' average, not one of them
}

TEST(Thumbnail, SmallAndEmptyFrames) {
    EXPECT_EQ(Thumbnail(platform::Bitmap(300, 200, 0x123456), 480).width, 300);
    EXPECT_EQ(Thumbnail(platform::Bitmap(4000, 2, 0x123456), 480).height, 1);
    EXPECT_TRUE(Thumbnail(platform::Bitmap(), 480).pixels.empty());
}

}  // namespace
}  // namespace monitoring
