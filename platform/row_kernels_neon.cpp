#include "platform/row_kernels_neon.h"

#include <cstdlib>

#if defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace platform {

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

#else

bool HaveNeon() {
    return false;
}

void WeighRowsNeon(const std::uint32_t* const*, const std::int8_t*, int, int, std::uint32_t*) {
    std::abort();
}

#endif

}  // namespace platform
