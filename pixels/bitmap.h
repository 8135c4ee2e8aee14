#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace pixels {

// 0x00RRGGBB; the top byte is ignored.
using Color = std::uint32_t;

// Leaves new elements uninitialised: a decoder that writes every pixel anyway should not pay
// for clearing megabytes first.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// A picture in memory, 32 bits a pixel (XRGB, rows top to bottom, no padding).
struct Bitmap {
    struct Uninitialised {};

    int width = 0;
    int height = 0;
    std::vector<std::uint32_t, UninitialisedAllocator<std::uint32_t>> pixels;

    Bitmap() = default;
    Bitmap(int w, int h, Color fill = 0) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
    // The caller writes every pixel.
    Bitmap(int w, int h, Uninitialised) : width(w), height(h) { pixels.resize(std::size_t(w) * h); }
    std::uint32_t* Row(int y) { return pixels.data() + std::size_t(y) * width; }
    const std::uint32_t* Row(int y) const { return pixels.data() + std::size_t(y) * width; }
    Color At(int x, int y) const { return Row(y)[x] & 0xFFFFFFu; }
};

// Pixels that something else owns (a window's own buffer, a Bitmap): 32 bits a pixel (XRGB),
// rows `stride` pixels apart.
struct PixelView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;

    PixelView() = default;
    PixelView(std::uint32_t* p, int w, int h, std::size_t s)
        : pixels(p), width(w), height(h), stride(s) {}
    explicit PixelView(Bitmap& bitmap)
        : pixels(bitmap.pixels.data()),
          width(bitmap.width),
          height(bitmap.height),
          stride(std::size_t(bitmap.width)) {}
    std::uint32_t* Row(int y) const { return pixels + std::size_t(y) * stride; }
    Color At(int x, int y) const { return Row(y)[x] & 0xFFFFFFu; }
};

// Coverage of rendered text, 8 bits a pixel.
struct AlphaMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

}  // namespace pixels
