/*
 * Builds an expected picture in doubles and measures how far two bitmaps differ. Source indexes
 * and weights are worked out for one axis at a time, and the resampler multiplies the row and
 * column weights to sum the channels.
 */
#include "tests/support/resample_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace testing_support {

namespace {

// Weights of the source pixels for output pixel i along one axis.
std::vector<std::pair<int, double>> ReferenceTaps(int source, int out, int i) {
    std::vector<std::pair<int, double>> taps;
    // A source pixel weighs its share of the span from begin to end. With source 3 and out 2,
    // pixel 0 spans 0 to 1.5 and gets weights 2/3 and 1/3.
    if (out <= source) {
        const double begin = double(i) * source / out, end = double(i + 1) * source / out;
        for (int j = int(begin); j < source && j < end; ++j) {
            taps.emplace_back(j,
                              (std::min(end, j + 1.0) - std::max(begin, double(j))) * out / source);
        }
    } else {
        // The clamp holds edge pixels inside the source. With source 2 and out 4, pixel 0 falls at
        // -0.25 and is held at 0, while pixel 1 falls at 0.25 and gets weights 0.75 and 0.25.
        const double centre = std::clamp((i + 0.5) * source / out - 0.5, 0.0, source - 1.0);
        const int j = int(centre);
        taps.emplace_back(j, 1 - (centre - j));
        if (j + 1 < source) {
            taps.emplace_back(j + 1, centre - j);
        }
    }
    return taps;
}

}  // namespace

pixels::Bitmap ReferenceResample(const pixels::Bitmap& full, pixels::Size view) {
    pixels::Bitmap out(view.width, view.height);
    for (int y = 0; y < view.height; ++y) {
        const auto down = ReferenceTaps(full.height, view.height, y);
        for (int x = 0; x < view.width; ++x) {
            const auto across = ReferenceTaps(full.width, view.width, x);
            double channel[3] = {0, 0, 0};
            for (auto [sy, wy] : down) {
                for (auto [sx, wx] : across) {
                    const pixels::Color p = full.At(sx, sy);
                    for (int c = 0; c < 3; ++c) {
                        channel[c] += wy * wx * ((p >> (16 - 8 * c)) & 0xFF);
                    }
                }
            }
            pixels::Color color = 0;
            for (int c = 0; c < 3; ++c) {
                // Rounding waits until the whole sum is known, so errors do not add up per tap.
                color |= pixels::Color(std::clamp(int(std::lround(channel[c])), 0, 255))
                         << (16 - 8 * c);
            }
            out.Row(y)[x] = color;
        }
    }
    return out;
}

int WorstChannelDifference(const pixels::Bitmap& a, const pixels::Bitmap& b) {
    int worst = 0;
    // The loops follow a's size, so b must not be smaller.
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            for (int shift : {0, 8, 16}) {
                worst = std::max(worst, std::abs(int((a.At(x, y) >> shift) & 0xFF) -
                                                 int((b.At(x, y) >> shift) & 0xFF)));
            }
        }
    }
    return worst;
}

}  // namespace testing_support
