/*
 * Integer rectangles, points and sizes in pixels, with the tests and combinations that go with
 * them. A rectangle is stored as corner and size and its far edges are worked out on each call, so
 * a change of corner or size never leaves a stale edge.
 */
#pragma once

#include <string>

namespace pixels {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// "1920x1080", as screens and modes are named.
inline std::string SizeText(Size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// A rectangle in pixels; right() and bottom() are one past the last pixel.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    bool Contains(Point p) const {
        return p.x >= left && p.x < right() && p.y >= top && p.y < bottom();
    }
    Rect Intersect(const Rect& other) const;
    // The smallest rectangle that holds both (an empty one adds nothing).
    Rect Union(const Rect& other) const;
    // Compares edges alone, so an empty rectangle is held only if its edges lie within these too.
    bool ContainsRect(const Rect& other) const {
        return other.left >= left && other.top >= top && other.right() <= right() &&
               other.bottom() <= bottom();
    }
    Rect Offset(int dx, int dy) const { return {left + dx, top + dy, width, height}; }
    bool operator==(const Rect&) const = default;
};

inline Rect Rect::Intersect(const Rect& other) const {
    int l = left > other.left ? left : other.left;
    int t = top > other.top ? top : other.top;
    int r = right() < other.right() ? right() : other.right();
    int b = bottom() < other.bottom() ? bottom() : other.bottom();
    // Rectangles that merely touch share no pixel: lefts 0 and 10, both 10 wide, give l = 10 and r
    // = 10, hence an empty result at (10, t).
    if (r <= l || b <= t) {
        return {l, t, 0, 0};
    }
    return {l, t, r - l, b - t};
}

inline Rect Rect::Union(const Rect& other) const {
    // With both empty the result is this one, unchanged.
    if (other.empty()) {
        return *this;
    }
    if (empty()) {
        return other;
    }
    int l = left < other.left ? left : other.left;
    int t = top < other.top ? top : other.top;
    int r = right() > other.right() ? right() : other.right();
    int b = bottom() > other.bottom() ? bottom() : other.bottom();
    return {l, t, r - l, b - t};
}

}  // namespace pixels
