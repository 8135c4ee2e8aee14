#pragma once

#include <cstdint>
#include <vector>

#include "pixels/across_row.h"
#include "pixels/row_kernels.h"

namespace pixels {

// Scales a picture that arrives row by row to an exact output size: area averaging along an
// axis that shrinks (every source pixel counts, so fine detail becomes its average instead of
// moiré) and bilinear interpolation along an axis that grows. Each output row is first weighed
// down from the few source rows it covers, then resampled across. Holds only those few source
// rows. Pixels are 0x00RRGGBB.
class Resampler {
  public:
    Resampler(int source_width, int source_height, int out_width, int out_height,
              std::uint32_t* out_pixels, RowKernels kernels = RowKernels::Fastest);

    // Where the next row of the source goes (source_width pixels), to be filled in place and
    // then handed over with RowFilled, which writes every output row that it completes.
    std::uint32_t* RowToFill();
    void RowFilled();
    // The same for a row that is elsewhere: copies it.
    void AddRow(const std::uint32_t* row);
    // Output rows written so far, from the top.
    int RowsDone() const { return next_out_row_; }

  private:
    const std::uint32_t* SourceRow(int row) const;
    void EmitRow(int y);

    int source_width_, source_height_, out_width_, out_height_;
    std::uint32_t* out_;
    RowKernels kernels_;
    AxisTaps down_;
    AcrossRow across_;
    // The last source rows, as many as one output row reaches over, with room after each.
    std::size_t stride_;
    std::vector<std::uint32_t> ring_;
    int ring_rows_;
    std::vector<std::uint32_t> weighed_;  // one output row weighed down, source_width wide
    std::vector<const std::uint32_t*> rows_;
    std::vector<std::int8_t> weights_;
    int next_source_row_ = 0;
    int next_out_row_ = 0;
};

}  // namespace pixels
