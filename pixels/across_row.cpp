#include "pixels/across_row.h"

#include <algorithm>
#include <utility>

namespace pixels {

AcrossRow::AcrossRow(RowKernels kernels, AxisTaps taps, int out_width)
    : simd_(UseSimdAcross(kernels)), taps_(std::move(taps)), out_width_(out_width) {
    if (!simd_ || taps_.identity) {
        return;
    }
    const int pairs = taps_.pairs;
    // Outputs past the width weigh nothing and read where the last one does.
    auto pair_of = [&](int x, int p) {
        if (x < out_width) {
            return taps_.taps[std::size_t(x) * std::size_t(pairs) + std::size_t(p)];
        }
        TapPair last = taps_.taps[std::size_t(out_width - 1) * std::size_t(pairs) + std::size_t(p)];
        return TapPair{last.first, last.first, 0, 0};
    };
    auto used_pairs = [&](int x) {
        return x < out_width
                   ? UsedPairs(taps_.taps.data() + std::size_t(x) * std::size_t(pairs), pairs)
                   : 0;
    };
    // Steps in order of use: for each four outputs, the steps of the left two, then those of
    // the right two, each as many as the most that one of the four needs.
    std::vector<std::pair<TapPair, TapPair>> stepped;
    for (int x = 0; x < out_width; x += 4) {
        int group = 1;
        for (int i = 0; i < 4; ++i) {
            group = std::max(group, used_pairs(x + i));
        }
        group_pairs_.push_back(group);
        for (int side = 0; side < 4; side += 2) {
            for (int p = 0; p < group; ++p) {
                stepped.emplace_back(pair_of(x + side, p), pair_of(x + side + 1, p));
            }
        }
    }
    // Both outputs of every step within four source pixels (shrinking by less than about two,
    // as after the DCT scaling): one load for the two.
    near_ = std::all_of(stepped.begin(), stepped.end(), [](const auto& two) {
        return two.second.first >= two.first.first && two.second.second - two.first.first < 4;
    });
    steps_.resize(stepped.size());
    for (std::size_t i = 0; i < stepped.size(); ++i) {
        AcrossStep& step = steps_[i];
        const TapPair halves[2] = {stepped[i].first, stepped[i].second};
        step.load[0] = halves[0].first;
        step.load[1] = halves[1].first;
        for (int half = 0; half < 2; ++half) {
            const TapPair& pair = halves[half];
            // Byte offsets of the two pixels in the bytes loaded for this half.
            const int first = near_ ? 4 * (pair.first - step.load[0]) : 8 * half;
            const int second = first + 4 * (pair.second - pair.first);
            for (int c = 0; c < 4; ++c) {
                step.shuffle[8 * half + 2 * c] = std::uint8_t(first + c);
                step.shuffle[8 * half + 2 * c + 1] = std::uint8_t(second + c);
                step.weights[8 * half + 2 * c] = pair.first_weight;
                step.weights[8 * half + 2 * c + 1] = pair.second_weight;
            }
        }
    }
}

void AcrossRow::Run(const std::uint32_t* row, std::uint32_t* out) const {
    if (taps_.identity) {
        // The width in a local, or the compiler fears that `out` overlaps it and copies one
        // pixel at a time.
        const int width = out_width_;
        for (int x = 0; x < width; ++x) {
            out[x] = row[x] & 0x00FFFFFFu;
        }
        return;
    }
    if (simd_) {
        return AcrossSimd(near_, row, steps_.data(), group_pairs_.data(), out_width_, out);
    }
    AcrossPortable(row, taps_.taps.data(), taps_.pairs, out_width_, out);
}

}  // namespace pixels
