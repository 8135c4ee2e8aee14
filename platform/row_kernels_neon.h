#pragma once

#include <cstdint>

namespace platform {

// The 64-bit ARM kernel of the slide filter (every aarch64 processor has NEON). Elsewhere
// HaveNeon says false and the kernel is never called.

bool HaveNeon();

void WeighRowsNeon(const std::uint32_t* const* rows, const std::int8_t* weights, int pairs,
                   int width, std::uint32_t* out);

}  // namespace platform
