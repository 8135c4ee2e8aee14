#include "pixels/row_kernels_neon.h"

#include <cstdlib>
#include <cstring>

#if defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace pixels {

#if defined(__aarch64__)

bool HaveNeon() {
    return true;
}

// Sixteen bytes (four pixels) at a time: each pair's two rows are multiplied by their weights
// and added in 16 bits (the weights are 0 to 127 and add up to 128, so a sum is at most
// 255 * 128), then rounded: (sum + 64) >> 7, as the portable and x86 kernels round.
void WeighRowsNeon(const std::uint32_t* const* rows, const std::int8_t* weights, int pairs,
                   int width, std::uint32_t* out) {
    for (int x = 0; x < width; x += 4) {
        uint16x8_t low = vdupq_n_u16(0), high = vdupq_n_u16(0);
        for (int p = 0; p < pairs; ++p) {
            const uint8x16_t a = vld1q_u8(reinterpret_cast<const std::uint8_t*>(rows[2 * p] + x));
            const uint8x16_t b =
                vld1q_u8(reinterpret_cast<const std::uint8_t*>(rows[2 * p + 1] + x));
            const uint8x8_t first = vdup_n_u8(std::uint8_t(weights[2 * p]));
            const uint8x8_t second = vdup_n_u8(std::uint8_t(weights[2 * p + 1]));
            low = vmlal_u8(low, vget_low_u8(a), first);
            low = vmlal_u8(low, vget_low_u8(b), second);
            high = vmlal_u8(high, vget_high_u8(a), first);
            high = vmlal_u8(high, vget_high_u8(b), second);
        }
        vst1q_u8(reinterpret_cast<std::uint8_t*>(out + x),
                 vcombine_u8(vrshrn_n_u16(low, 7), vrshrn_n_u16(high, 7)));
    }
}

namespace {

// Two output pixels of one step, as the x86 kernel lays them out (AcrossStep): the source
// pixels loaded, their bytes arranged by the step's table so that each channel of the first
// lies next to the same channel of the second, multiplied by the weights and added in pairs.
template <bool Near>
uint16x8_t AcrossStepNeon(const std::uint32_t* row, const AcrossStep* step) {
    uint8x16_t pixels;
    if (Near) {
        pixels = vld1q_u8(reinterpret_cast<const std::uint8_t*>(row + step->load[0]));
    } else {
        pixels = vcombine_u8(vld1_u8(reinterpret_cast<const std::uint8_t*>(row + step->load[0])),
                             vld1_u8(reinterpret_cast<const std::uint8_t*>(row + step->load[1])));
    }
    const uint8x16_t arranged = vqtbl1q_u8(pixels, vld1q_u8(step->shuffle));
    const uint8x16_t weights = vld1q_u8(reinterpret_cast<const std::uint8_t*>(step->weights));
    return vpaddq_u16(vmull_u8(vget_low_u8(arranged), vget_low_u8(weights)),
                      vmull_high_u8(arranged, weights));
}

template <bool Near>
void AcrossFourAtATime(const std::uint32_t* row, const AcrossStep* step, const int* group_pairs,
                       int out_width, std::uint32_t* out) {
    const uint8x16_t colour = vreinterpretq_u8_u32(vdupq_n_u32(0x00FFFFFF));
    for (int x = 0; x < out_width; x += 4) {
        const int pairs = *group_pairs++;
        uint16x8_t left = AcrossStepNeon<Near>(row, step++);
        for (int p = 1; p < pairs; ++p) {
            left = vaddq_u16(left, AcrossStepNeon<Near>(row, step++));
        }
        uint16x8_t right = AcrossStepNeon<Near>(row, step++);
        for (int p = 1; p < pairs; ++p) {
            right = vaddq_u16(right, AcrossStepNeon<Near>(row, step++));
        }
        const uint8x16_t pixels =
            vandq_u8(vcombine_u8(vrshrn_n_u16(left, 7), vrshrn_n_u16(right, 7)), colour);
        if (x + 4 <= out_width) {
            vst1q_u8(reinterpret_cast<std::uint8_t*>(out + x), pixels);
        } else {
            std::uint32_t last[4];
            vst1q_u8(reinterpret_cast<std::uint8_t*>(last), pixels);
            std::memcpy(out + x, last, std::size_t(out_width - x) * sizeof(std::uint32_t));
        }
    }
}

}  // namespace

void AcrossNeon(bool near, const std::uint32_t* row, const AcrossStep* steps,
                const int* group_pairs, int out_width, std::uint32_t* out) {
    return near ? AcrossFourAtATime<true>(row, steps, group_pairs, out_width, out)
                : AcrossFourAtATime<false>(row, steps, group_pairs, out_width, out);
}

#else

bool HaveNeon() {
    return false;
}

void WeighRowsNeon(const std::uint32_t* const*, const std::int8_t*, int, int, std::uint32_t*) {
    std::abort();
}

void AcrossNeon(bool, const std::uint32_t*, const AcrossStep*, const int*, int, std::uint32_t*) {
    std::abort();
}

#endif

}  // namespace pixels
