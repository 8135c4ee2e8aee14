#include "toolkit/picture_cache.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using pixels::Bitmap;
using platform::FileIdentity;

FileIdentity Version(long long inode, long long changed = 1) {
    return {1, inode, 100, 5, changed};
}

// 100 x 100 pixels: 40 000 bytes each.
Bitmap Pixels(pixels::Color colour) {
    return Bitmap(100, 100, colour);
}

TEST(PictureCache, GivesBackOnlyTheSameVersionAtTheSameSize) {
    toolkit::PictureCache cache(1 << 20);
    cache.Store("a.jpg", Version(1), Pixels(0xE00000));
    EXPECT_FALSE(cache.Take(Version(1), {100, 99}));
    EXPECT_FALSE(cache.Take(Version(1, 2), {100, 100}));  // a status change: another version
    const auto kept = cache.StoredVersion("a.jpg", {100, 100});
    EXPECT_TRUE(kept && kept->ReusableFor(Version(1), {100, 100}));
    EXPECT_FALSE(cache.StoredVersion("a.jpg", {50, 50}));
    std::optional<Bitmap> taken = cache.Take(Version(1), {100, 100});
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->At(5, 5), 0xE00000u);
    EXPECT_EQ(cache.Count(), 0u);  // taken out while on screen
    EXPECT_EQ(cache.Bytes(), 0u);
}

TEST(PictureCache, KeepsOneVersionAPathAndForgetsAPathThatFailed) {
    toolkit::PictureCache cache(1 << 20);
    cache.Store("a.jpg", Version(1), Pixels(0xE00000));
    cache.Store("a.jpg", Version(2), Pixels(0x00C000));
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_FALSE(cache.Take(Version(1), {100, 100}));
    cache.Store("b.jpg", Version(3), Pixels(0x0000E0));
    cache.Forget("a.jpg");
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Bytes(), 40000u);
}

TEST(PictureCache, WhatIsKeptStaysWithinTheBudget) {
    toolkit::PictureCache cache(100000);  // two pictures of 40 000 bytes
    cache.Store("a.jpg", Version(1), Pixels(1));
    cache.Store("b.jpg", Version(2), Pixels(2));
    cache.Store("c.jpg", Version(3), Pixels(3));
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_LE(cache.Bytes(), 100000u);
    EXPECT_FALSE(cache.Take(Version(3), {100, 100}));
    EXPECT_TRUE(cache.Take(Version(1), {100, 100}));

    // Pixels of another size (a screen that changed) make room for the new size.
    cache.Store("d.jpg", Version(4), Bitmap(50, 50, 4));
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_TRUE(cache.Take(Version(4), {50, 50}));
    cache.Store("a.jpg", Version(1), Pixels(1));
    cache.SetBudget(30000);
    EXPECT_EQ(cache.Count(), 0u);

    toolkit::PictureCache small(30000);  // nothing fits
    small.Store("a.jpg", Version(1), Pixels(1));
    EXPECT_EQ(small.Count(), 0u);
    EXPECT_EQ(small.Bytes(), 0u);
}

// Slides come round in a fixed order: a rotation of 8 with room for 4 finds 4 of them kept at
// every round after the first (the least recently kept going first would find none).
TEST(PictureCache, ARotationLongerThanTheBudgetStillFindsWhatFits) {
    toolkit::PictureCache cache(4 * 40000);
    std::optional<Bitmap> on_screen;
    int shown = -1;
    for (int round = 0; round < 3; ++round) {
        int hits = 0;
        for (int slide = 0; slide < 8; ++slide) {
            std::optional<Bitmap> next = cache.Take(Version(slide), {100, 100});
            hits += next.has_value();
            if (on_screen) {  // the slide that goes off screen is kept
                cache.Store(std::to_string(shown) + ".jpg", Version(shown), std::move(*on_screen));
            }
            on_screen = next ? std::move(next) : Pixels(pixels::Color(slide));
            shown = slide;
        }
        if (round > 0) {
            EXPECT_GE(hits, 4) << "round " << round;
        }
    }
}

}  // namespace
