/*
 * Draws filled rectangles, stretched bitmaps and coverage masks into a pixel target. Callers give
 * positions relative to the canvas's origin; each call moves them to target coordinates and cuts
 * them to the clip before it touches a pixel. A canvas made for an area draws into the same
 * target, and its clip can shrink but not grow.
 */
#include "toolkit/canvas.h"

#include <algorithm>
#include <vector>

namespace toolkit {

Canvas::Canvas(pixels::PixelView target)
    : target_(target), origin_{0, 0}, clip_{0, 0, target.width, target.height} {}

Canvas Canvas::Area(const Rect& area) const {
    Rect absolute = ToTarget(area);
    // The origin is not clipped, so an area hanging over the edge loses its hidden part without
    // its content shifting.
    return Canvas(target_, {absolute.left, absolute.top}, clip_.Intersect(absolute));
}

void Canvas::Fill(const Rect& rect, Color color) {
    Rect area = ToTarget(rect).Intersect(clip_);
    for (int y = area.top; y < area.bottom(); ++y) {
        std::uint32_t* row = target_.Row(y);
        for (int x = area.left; x < area.right(); ++x) {
            row[x] = color;
        }
    }
}

void Canvas::StretchDraw(const Bitmap& picture, const Rect& destination) {
    Rect target = ToTarget(destination);
    Rect area = target.Intersect(clip_);
    // An empty area also covers a destination of no width or height, which keeps the divisions
    // below from dividing by zero.
    if (area.empty() || picture.width <= 0 || picture.height <= 0) {
        return;
    }
    if (picture.width == target.width && picture.height == target.height) {
        // Drawn at its own size: plain row copies.
        for (int y = area.top; y < area.bottom(); ++y) {
            std::copy_n(picture.Row(y - target.top) + (area.left - target.left), area.width,
                        target_.Row(y) + area.left);
        }
        return;
    }
    std::vector<int> source_x(std::size_t(area.width));
    // Source columns are worked out once for all rows. A picture 4 wide drawn 8 wide reads columns
    // 0, 0, 1, 1, 2, 2, 3, 3. Counting from target.left, not area.left, keeps a clipped picture in
    // place, and the 64-bit product cannot overflow.
    for (int x = area.left; x < area.right(); ++x) {
        source_x[std::size_t(x - area.left)] =
            int(std::int64_t(x - target.left) * picture.width / target.width);
    }
    for (int y = area.top; y < area.bottom(); ++y) {
        int sy = int(std::int64_t(y - target.top) * picture.height / target.height);
        const std::uint32_t* source = picture.Row(sy);
        std::uint32_t* row = target_.Row(y) + area.left;
        for (int i = 0; i < area.width; ++i) {
            row[i] = source[source_x[std::size_t(i)]];
        }
    }
}

void Canvas::DrawMask(const pixels::AlphaMask& mask, Point at, Color color) {
    Rect target = ToTarget({at.x, at.y, mask.width, mask.height});
    Rect area = target.Intersect(clip_);
    const std::uint32_t red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF,
                        blue = color & 0xFF;
    for (int y = area.top; y < area.bottom(); ++y) {
        // Skips the mask's rows and columns that the clip cut off at the top and left.
        const std::uint8_t* coverage = mask.alpha.data() +
                                       std::size_t(y - target.top) * mask.width +
                                       (area.left - target.left);
        std::uint32_t* row = target_.Row(y);
        for (int x = area.left; x < area.right(); ++x, ++coverage) {
            std::uint32_t a = *coverage;
            if (a == 0) {
                continue;
            }
            std::uint32_t under = row[x];
            auto mix = [a](std::uint32_t over, std::uint32_t below) {
                // Adding 127 rounds to the nearest value: 200 over 100 at coverage 128 is 38427 /
                // 255, so 150. Coverage 255 gives the new colour exactly.
                return (over * a + below * (255 - a) + 127) / 255;
            };
            row[x] = (mix(red, (under >> 16) & 0xFF) << 16) |
                     (mix(green, (under >> 8) & 0xFF) << 8) | mix(blue, under & 0xFF);
        }
    }
}

}  // namespace toolkit
