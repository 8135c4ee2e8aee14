#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Scales a picture that arrives row by row to an exact output size: area averaging along an
// axis that shrinks (every source pixel counts, so fine detail becomes its average instead of
// moiré) and bilinear interpolation along an axis that grows. Holds only a few rows of the
// source at a time. Pixels are 0x00RRGGBB.
class Resampler {
  public:
    Resampler(int source_width, int source_height, int out_width, int out_height,
              std::uint32_t* out_pixels);

    // The next row of the source, source_width pixels. Writes every output row that it
    // completes.
    void AddRow(const std::uint32_t* row);
    // Output rows written so far, from the top.
    int RowsDone() const { return next_out_row_; }

  private:
    // For each output pixel along one axis: the first source pixel it takes and the weights
    // (summing to 256) of `widest` pixels from there, zero where it takes fewer.
    struct Taps {
        std::vector<int> first;
        std::vector<std::uint32_t> weights;  // widest per output pixel
        int widest = 1;
    };
    static Taps MakeTaps(int source, int out);
    void ResampleRow(const std::uint32_t* row, std::uint16_t* planes) const;
    void EmitRow(int y);

    int source_height_, out_width_, out_height_;
    std::uint32_t* out_;
    Taps across_, down_;
    // The last rows of the source, resampled across: each row three planes (red, green,
    // blue) of channels x 256.
    std::vector<std::uint16_t> ring_;
    int ring_rows_ = 1;
    std::vector<const std::uint16_t*> rows_;
    std::vector<std::uint32_t> sums_;  // one output row's planes, channels x 65536
    int next_source_row_ = 0;
    int next_out_row_ = 0;
};

}  // namespace platform
