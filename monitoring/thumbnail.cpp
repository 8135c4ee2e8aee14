/*
 * Shrinks a frame by box averaging: each output pixel has its own block of source pixels, whose
 * red, green and blue are summed separately and divided by the block's size. One output row is
 * finished before the next begins.
 */
#include "monitoring/thumbnail.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace monitoring {

pixels::Bitmap Thumbnail(const pixels::PixelView& frame, int width) {
    if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0 || width <= 0) {
        return {};
    }
    if (frame.width <= width) {
        pixels::Bitmap copy(frame.width, frame.height, pixels::Bitmap::Uninitialised{});
        for (int y = 0; y < frame.height; ++y) {
            std::copy_n(frame.Row(y), frame.width, copy.Row(y));
        }
        return copy;
    }
    // 1920x1080 at width 320 gives 1080 * 320 / 1920 = 180. The 64-bit product keeps large frames
    // from overflowing.
    const int height = std::max(1, int(std::int64_t(frame.height) * width / frame.width));
    pixels::Bitmap small(width, height);
    // Sums of each channel over the source pixels of one output row.
    std::vector<std::uint64_t> sums(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        // Each band ends where the next begins, so no source row is skipped or counted twice.
        // Columns work alike: 5 pixels into 2 gives 0-1 and 2-4.
        const int top = int(std::int64_t(y) * frame.height / height);
        const int bottom = std::max(top + 1, int(std::int64_t(y + 1) * frame.height / height));
        std::fill(sums.begin(), sums.end(), 0);
        std::vector<std::uint64_t> counts(std::size_t(width), 0);
        for (int source_y = top; source_y < bottom; ++source_y) {
            const std::uint32_t* row = frame.Row(source_y);
            for (int x = 0; x < width; ++x) {
                const int left = int(std::int64_t(x) * frame.width / width);
                const int right =
                    std::max(left + 1, int(std::int64_t(x + 1) * frame.width / width));
                for (int source_x = left; source_x < right; ++source_x) {
                    const std::uint32_t pixel = row[source_x];
                    sums[std::size_t(x) * 3] += (pixel >> 16) & 0xFF;
                    sums[std::size_t(x) * 3 + 1] += (pixel >> 8) & 0xFF;
                    sums[std::size_t(x) * 3 + 2] += pixel & 0xFF;
                }
                counts[std::size_t(x)] += std::uint64_t(right - left);
            }
        }
        std::uint32_t* out = small.pixels.data() + std::size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            const std::uint64_t count = counts[std::size_t(x)];
            auto channel = [&](int c) {
                // Adding half the count rounds to nearest: a sum of 7 over 4 pixels gives (7 + 2)
                // / 4 = 2. The count is at least 1, as no block is empty.
                return std::uint32_t((sums[std::size_t(x) * 3 + std::size_t(c)] + count / 2) /
                                     count);
            };
            // The top byte is left 0 here, whereas the plain copy above keeps the frame's own.
            out[x] = (channel(0) << 16) | (channel(1) << 8) | channel(2);
        }
    }
    return small;
}

}  // namespace monitoring
