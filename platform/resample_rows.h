#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// The row operations of the slide filter, on pixels 0x00RRGGBB (bytes B, G, R, X in memory).
// Weights are in 128ths and go in pairs, so that one SIMD multiply-add takes two source pixels
// of 8-bit channels at once. Where the processor has SSSE3 (every x86 PC since about 2008)
// the rows go through it, and through AVX2 where that helps and the processor has it;
// elsewhere through portable code. All give the very same bytes.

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

// Fastest: the widest SIMD this processor has. Ssse3 and Portable: those only (to compare).
enum class RowKernels { Fastest, Ssse3, Portable };

// Whether this processor can run those kernels.
bool HaveKernels(RowKernels kernels);

// Source pixels (or rows) a kernel may read or write past the last one: rows handed to the
// kernels must have this much room after them.
inline constexpr int kRowSlack = 8;

// out[x] = sum over pairs of rows[2p][x] * weights[2p] + rows[2p+1][x] * weights[2p+1], per
// channel, rounded. Writes `width` pixels rounded up to a multiple of 8.
void WeighRows(RowKernels kernels, const std::uint32_t* const* rows, const std::int8_t* weights,
               int pairs, int width, std::uint32_t* out);

// Two output pixels, one pair of taps each: where each loads its two source pixels, which
// bytes of them go next to which, and the weights, ready for one shuffle and one multiply-add.
struct AcrossStep {
    std::int32_t load[2];
    alignas(16) std::uint8_t shuffle[16];
    std::int8_t weights[16];
};

// How many of the `count` pairs from `pairs` weigh something (they come first).
int UsedPairs(const TapPair* pairs, int count);

// One row resampled across: the taps laid out for the kernels once, then run on every row.
class AcrossRow {
  public:
    AcrossRow(RowKernels kernels, AxisTaps taps, int out_width);
    // Reads `row` (with kRowSlack pixels of room), writes out_width pixels to `out`.
    void Run(const std::uint32_t* row, std::uint32_t* out) const;

  private:
    bool simd_;
    bool near_ = false;  // each step's two outputs take pixels within four of each other
    AxisTaps taps_;
    int out_width_;
    std::vector<int> group_pairs_;  // for each four outputs, the most pairs one of them needs
    std::vector<AcrossStep> steps_;
};

}  // namespace platform
