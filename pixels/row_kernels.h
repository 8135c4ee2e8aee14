#pragma once

#include <cstdint>

#include "pixels/axis_taps.h"

namespace pixels {

// The row operations of the slide filter, on pixels 0x00RRGGBB (bytes B, G, R, X in memory).
// Where the processor has SSSE3 (every x86 PC since about 2008) the rows go through it, and
// through AVX2 where that helps and the processor has it; on 64-bit ARM (a Raspberry Pi 3, 4
// or 5) through NEON; elsewhere through portable code. All give the very same bytes.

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

// Whether across-row work goes through the SIMD steps for those kernels on this processor.
bool UseSimdAcross(RowKernels kernels);

// `out_width` output pixels of one row from `taps` (`pairs` pairs each), portably.
void AcrossPortable(const std::uint32_t* row, const TapPair* taps, int pairs, int out_width,
                    std::uint32_t* out);

// The same through the SIMD steps laid out for them (only where UseSimdAcross said so):
// `group_pairs` gives, for each four outputs, how many steps each of its two halves takes;
// `near` that every step loads its four pixels from one place.
void AcrossSimd(bool near, const std::uint32_t* row, const AcrossStep* steps,
                const int* group_pairs, int out_width, std::uint32_t* out);

}  // namespace pixels
