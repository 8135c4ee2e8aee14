#pragma once

#include <cstdint>
#include <vector>

#include "pixels/axis_taps.h"
#include "pixels/row_kernels.h"

namespace pixels {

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

}  // namespace pixels
