#pragma once

#include <cstdint>
#include <vector>

namespace pixels {

// The taps of the slide filter along one axis: which source pixels make each output pixel and
// with what weights. Weights are in 128ths and go in pairs, so that one SIMD multiply-add takes
// two source pixels of 8-bit channels at once.

inline constexpr int kWeightOne = 128;

// Two source pixels (or rows) and their weights. A pixel taken whole is the same pixel twice
// at half weight each, as 128 does not fit a signed byte; an odd tap out is paired with itself
// at weight zero.
struct TapPair {
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::int8_t first_weight = 0;
    std::int8_t second_weight = 0;
};

// The taps of every output pixel along one axis, `pairs` pairs each (unused ones weigh zero),
// with each pair's pixels next to each other or the same.
struct AxisTaps {
    std::vector<TapPair> taps;  // out * pairs
    int pairs = 1;
    int span = 1;           // the most source pixels one output pixel reaches over
    bool identity = false;  // every output pixel is its own source pixel
};

// Area averaging where the axis shrinks (every source pixel counts with the share of it that
// the output pixel covers), bilinear interpolation with aligned pixel centres where it grows.
AxisTaps MakeAxisTaps(int source, int out);

// How many of the `count` pairs from `pairs` weigh something (they come first).
int UsedPairs(const TapPair* pairs, int count);

}  // namespace pixels
