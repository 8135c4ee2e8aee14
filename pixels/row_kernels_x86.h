#pragma once

#include <cstdint>

#include "pixels/row_kernels.h"

namespace pixels {

// The x86 kernels of the slide filter. On other processors the Have functions say false and
// the kernels are never called.

bool HaveSsse3();
bool HaveAvx2();

void WeighRowsSsse3(const std::uint32_t* const* rows, const std::int8_t* weights, int pairs,
                    int width, std::uint32_t* out);
void WeighRowsAvx2(const std::uint32_t* const* rows, const std::int8_t* weights, int pairs,
                   int width, std::uint32_t* out);
void AcrossSsse3(bool near, const std::uint32_t* row, const AcrossStep* steps,
                 const int* group_pairs, int out_width, std::uint32_t* out);

}  // namespace pixels
