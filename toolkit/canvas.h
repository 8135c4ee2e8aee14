#pragma once

#include "pixels/bitmap.h"
#include "pixels/geometry.h"

namespace toolkit {

using pixels::Bitmap;
using pixels::Color;
using pixels::Point;
using pixels::Rect;
using pixels::Size;

// Draws into pixels (a bitmap, a window's buffer) through an origin and a clip rectangle.
// Coordinates are relative to the origin; nothing outside the clip is touched.
class Canvas {
  public:
    explicit Canvas(Bitmap& target) : Canvas(pixels::PixelView(target)) {}
    explicit Canvas(pixels::PixelView target);

    // A canvas for the area `area` of this one: its origin at area's corner, clipped to it.
    Canvas Area(const Rect& area) const;
    // This canvas, its origin kept, clipped to `area` as well.
    Canvas ClippedTo(const Rect& area) const {
        return Canvas(target_, origin_, clip_.Intersect(ToTarget(area)));
    }

    // The part of the target that can be drawn on, in this canvas's coordinates.
    Rect VisibleArea() const { return clip_.Offset(-origin_.x, -origin_.y); }

    void Fill(const Rect& rect, Color color);
    // Scales the bitmap to fill `destination` exactly: nearest neighbour, aspect not kept.
    void StretchDraw(const Bitmap& picture, const Rect& destination);
    // Blends `color` through the mask's coverage, its top-left corner at `at`.
    void DrawMask(const pixels::AlphaMask& mask, Point at, Color color);

  private:
    Canvas(pixels::PixelView target, Point origin, Rect clip)
        : target_(target), origin_(origin), clip_(clip) {}
    Rect ToTarget(const Rect& rect) const { return rect.Offset(origin_.x, origin_.y); }

    pixels::PixelView target_;
    Point origin_;
    Rect clip_;  // in target coordinates
};

}  // namespace toolkit
