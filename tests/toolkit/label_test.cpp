/*
 * Checks how a label measures and draws its caption. Widths and heights are compared with those of
 * other labels or with the line height, so no glyph size of the font is written down here. The
 * last test paints into a bitmap and looks at the pixels.
 */
#include "toolkit/label.h"

#include <gtest/gtest.h>

#include "platform/screen/font.h"

namespace {

// The board label's font: bold Comic at 200 pixels, centred.
struct BoardLabel : toolkit::Label {
    BoardLabel() {
        toolkit::Label& label = *this;
        label.SetFontFamily("Comic Sans MS");
        label.SetFontBold(true);
        label.SetFontHeight(200);
        label.SetAlignment(toolkit::Alignment::Center);
    }
};

TEST(Label, PointsBecomePixelsAt96PerInch) {
    // A point is 1/72 inch: 25 * 96 / 72 is 33.3, giving 33, and 7 gives 9.3, so 9; 12 comes out
    // at exactly 16.
    EXPECT_EQ(toolkit::PointsToPixels(25), 33);
    EXPECT_EQ(toolkit::PointsToPixels(7), 9);
    EXPECT_EQ(toolkit::PointsToPixels(12), 16);
}

TEST(Label, SizesToItsTextWithinItsHeightLimit) {
    BoardLabel label;
    label.SetCaption("C\rBB\rA\r");
    const int line = label.LineHeight();
    EXPECT_GT(line, 200);
    // Each \r ends a line, so the last one opens no fourth.
    EXPECT_EQ(label.Height(), 3 * line);
    BoardLabel wide;
    wide.SetCaption("BB");
    // The widest line alone sets the width.
    EXPECT_EQ(label.Width(), wide.Width());
    label.SetMaxHeight(line + 10);
    EXPECT_EQ(label.Height(), line + 10);
    // One line lies below the limit of line + 10, so the label shrinks to its text again.
    label.SetCaption("X\r");
    EXPECT_EQ(label.Height(), line);
}

TEST(Label, AmpersandPrefixes) {
    BoardLabel a, b, c;
    a.SetCaption("AB");
    b.SetCaption("A&B");   // the prefix is not drawn
    c.SetCaption("A&&B");  // two draw one
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_GT(c.Width(), a.Width());
}

TEST(Label, TabsGoToStopsOfEightAverageCharacters) {
    BoardLabel tab, x;
    tab.SetCaption("\tA");
    x.SetCaption("x");
    BoardLabel a;
    a.SetCaption("A");
    // The tab stands at the start, so it reaches the first stop, eight widths of "x", and the "A"
    // follows there.
    EXPECT_EQ(tab.Width(), 8 * x.Width() + a.Width());
}

TEST(Label, DrawsCentredLinesInItsColourOnly) {
    BoardLabel label;
    label.SetFontColor(0x0000FF);
    label.SetCaption("I\rIIIIIIII\r");
    pixels::Bitmap target(label.Width(), label.Height(), 0xFFFFFF);
    toolkit::Canvas canvas(target);
    toolkit::PaintErrors errors;
    label.PaintTree(canvas, errors);
    // The short first line is centred: its ink lies in the middle, none at the far left.
    int first_ink_left = -1, second_ink_left = -1;
    // Each row runs through the middle of its line, at 1/2 and 3/2 of the line height. Only the
    // full font colour counts as ink, so blended edges are passed over; -1 remains where none is
    // found.
    for (int x = 0; x < target.width; ++x) {
        if (first_ink_left < 0 && target.At(x, label.LineHeight() / 2) == 0x0000FF) {
            first_ink_left = x;
        }
        if (second_ink_left < 0 && target.At(x, label.LineHeight() * 3 / 2) == 0x0000FF) {
            second_ink_left = x;
        }
    }
    ASSERT_GE(first_ink_left, 0);
    ASSERT_GE(second_ink_left, 0);
    EXPECT_GT(first_ink_left, target.width / 3);
    EXPECT_LT(second_ink_left, target.width / 8);
    // Only glyphs are drawn, blended over what lay beneath: white, blue or between them.
    for (std::uint32_t pixel : target.pixels) {
        // Blue over white leaves the blue channel at 0xFF and lowers red and green alike: half
        // covered is about 0x7F7FFF.
        const std::uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF;
        ASSERT_TRUE(red == green && (pixel & 0xFF) == 0xFF) << std::hex << pixel;
    }
}

}  // namespace
