/*
 * Picks the row kernel for the processor at run time and holds the portable ones. WeighRows tries
 * the widest allowed SIMD first and ends at plain loops, while AcrossSimd has no such fallback and
 * relies on UseSimdAcross having been asked. The portable loops use the same 7-bit weights and
 * rounding as the SIMD code, so the choice does not change the colours.
 */
#include "pixels/row_kernels.h"

#include <algorithm>

#include "pixels/row_kernels_neon.h"
#include "pixels/row_kernels_x86.h"

namespace pixels {
namespace {

int RoundUpTo4(int count) {
    return (count + 3) & ~3;
}

// Portable kernels: plain loops that the compiler can vectorise, with the SIMD rounding.
std::uint8_t RoundWeighed(int sum) {
    // Half rounds up: a sum of 63 gives 0 and 64 gives 1; 255 * 128 gives 255.
    return std::uint8_t((sum + kWeightOne / 2) >> 7);
}

void WeighRowsPortable(const std::uint32_t* const* rows, const std::int8_t* weights, int pairs,
                       int width, std::uint32_t* out) {
    constexpr int kChunk = 64;
    // Up to 3 pixels past `width` are read and written, within kRowSlack: a width of 5 is worked
    // as 8 pixels, 32 bytes.
    const int bytes = RoundUpTo4(width) * 4;
    auto* target = reinterpret_cast<std::uint8_t*>(out);
    for (int start = 0; start < bytes; start += kChunk) {
        const int count = std::min(kChunk, bytes - start);
        // Sixteen bits are enough while the weights are non-negative and add up to 128: the
        // largest sum is 255 * 128 = 32640.
        std::uint16_t sums[kChunk] = {};
        for (int k = 0; k < 2 * pairs; ++k) {
            const auto* source = reinterpret_cast<const std::uint8_t*>(rows[k]) + start;
            const std::uint16_t weight = std::uint16_t(weights[k]);
            for (int i = 0; i < count; ++i) {
                sums[i] = std::uint16_t(sums[i] + weight * source[i]);
            }
        }
        for (int i = 0; i < count; ++i) {
            target[start + i] = RoundWeighed(sums[i]);
        }
    }
}

}  // namespace

void AcrossPortable(const std::uint32_t* row, const TapPair* taps, int pairs, int out_width,
                    std::uint32_t* out) {
    for (int x = 0; x < out_width; ++x) {
        const TapPair* pair = taps + std::size_t(x) * std::size_t(pairs);
        int sums[3] = {0, 0, 0};
        for (int p = 0; p < pairs; ++p) {
            const std::uint32_t a = row[pair[p].first], b = row[pair[p].second];
            // Blue, green and red only; the top byte of the output stays zero.
            for (int c = 0; c < 3; ++c) {
                sums[c] += pair[p].first_weight * int((a >> (8 * c)) & 0xFF) +
                           pair[p].second_weight * int((b >> (8 * c)) & 0xFF);
            }
        }
        out[x] = std::uint32_t(RoundWeighed(sums[2])) << 16 |
                 std::uint32_t(RoundWeighed(sums[1])) << 8 | RoundWeighed(sums[0]);
    }
}

bool HaveKernels(RowKernels kernels) {
    // The other two choices can run anywhere, as WeighRows falls back to portable code.
    return kernels != RowKernels::Ssse3 || HaveSsse3();
}

bool UseSimdAcross(RowKernels kernels) {
    return kernels != RowKernels::Portable && (HaveSsse3() || HaveNeon());
}

void WeighRows(RowKernels kernels, const std::uint32_t* const* rows, const std::int8_t* weights,
               int pairs, int width, std::uint32_t* out) {
    if (kernels == RowKernels::Fastest && HaveNeon()) {
        return WeighRowsNeon(rows, weights, pairs, width, out);
    }
    if (kernels == RowKernels::Fastest && HaveAvx2()) {
        return WeighRowsAvx2(rows, weights, pairs, width, out);
    }
    if (kernels != RowKernels::Portable && HaveSsse3()) {
        return WeighRowsSsse3(rows, weights, pairs, width, out);
    }
    WeighRowsPortable(rows, weights, pairs, width, out);
}

void AcrossSimd(bool near, const std::uint32_t* row, const AcrossStep* steps,
                const int* group_pairs, int out_width, std::uint32_t* out) {
    if (HaveNeon()) {
        return AcrossNeon(near, row, steps, group_pairs, out_width, out);
    }
    AcrossSsse3(near, row, steps, group_pairs, out_width, out);
}

}  // namespace pixels
