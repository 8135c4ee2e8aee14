#pragma once

#include <cstdint>

#include "pixels/row_kernels.h"

namespace pixels {

// The 64-bit ARM kernel of the slide filter (every aarch64 processor has NEON). Elsewhere
// HaveNeon says false and the kernel is never called.

bool HaveNeon();

void WeighRowsNeon(const std::uint32_t* const* rows, const std::int8_t* weights, int pairs,
                   int width, std::uint32_t* out);
void AcrossNeon(bool near, const std::uint32_t* row, const AcrossStep* steps,
                const int* group_pairs, int out_width, std::uint32_t* out);

}  // namespace pixels
