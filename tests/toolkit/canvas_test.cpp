/*
 * Draws into small bitmaps and checks single pixels, to pin down how a canvas scales, offsets and
 * clips.
 */
#include "toolkit/canvas.h"

#include <gtest/gtest.h>

namespace {

TEST(Canvas, StretchesNearestNeighbourWithoutKeepingTheAspect) {
    pixels::Bitmap picture(2, 1);
    picture.pixels = {0xFF0000, 0x0000FF};
    pixels::Bitmap target(8, 6, 0x123456);
    toolkit::Canvas canvas(target);
    // The area covers columns 1 to 6, so the two source pixels get three columns each: red in 1 to
    // 3, blue in 4 to 6.
    canvas.Area({1, 1, 6, 4}).StretchDraw(picture, {0, 0, 6, 4});
    EXPECT_EQ(target.At(0, 0), 0x123456u);
    EXPECT_EQ(target.At(1, 1), 0xFF0000u);
    EXPECT_EQ(target.At(3, 4), 0xFF0000u);
    EXPECT_EQ(target.At(4, 4), 0x0000FFu);
    EXPECT_EQ(target.At(6, 1), 0x0000FFu);
    EXPECT_EQ(target.At(7, 5), 0x123456u);
}

TEST(Canvas, AreasClipToTheirBounds) {
    pixels::Bitmap target(10, 10, 0);
    toolkit::Canvas canvas(target);
    toolkit::Canvas area = canvas.Area({2, 2, 3, 3});
    area.Fill({-5, -5, 100, 100}, 0xFFFFFF);
    int filled = 0;
    for (auto pixel : target.pixels) {
        filled += pixel == 0xFFFFFF;
    }
    EXPECT_EQ(filled, 9);
    // Starting at 2,2 in a 3 by 3 area leaves one pixel, given in the inner area's own
    // coordinates.
    EXPECT_EQ(area.Area({2, 2, 10, 10}).VisibleArea(), (pixels::Rect{0, 0, 1, 1}));
}

}  // namespace
