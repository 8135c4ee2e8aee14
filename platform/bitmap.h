#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// 0x00RRGGBB; the top byte is ignored.
using Color = std::uint32_t;

// A picture in memory, 32 bits a pixel (XRGB, rows top to bottom, no padding).
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Bitmap() = default;
    Bitmap(int w, int h, Color fill = 0) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
    std::uint32_t* Row(int y) { return pixels.data() + std::size_t(y) * width; }
    const std::uint32_t* Row(int y) const { return pixels.data() + std::size_t(y) * width; }
    Color At(int x, int y) const { return Row(y)[x] & 0xFFFFFFu; }
};

// Coverage of rendered text, 8 bits a pixel.
struct AlphaMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

}  // namespace platform
