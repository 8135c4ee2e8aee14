/*
 * Turns source rows into output rows as they arrive, keeping the latest source rows in a ring
 * indexed by row number modulo its size. A caller fills the slot from RowToFill and then calls
 * RowFilled, or lets AddRow do both; each finished row is weighed down and then resampled across.
 */
#include "pixels/resampler.h"

#include <algorithm>
#include <cstring>

namespace pixels {

Resampler::Resampler(int source_width, int source_height, int out_width, int out_height,
                     std::uint32_t* out_pixels, RowKernels kernels)
    : source_width_(source_width),
      source_height_(source_height),
      out_width_(out_width),
      out_height_(out_height),
      out_(out_pixels),
      kernels_(kernels),
      down_(MakeAxisTaps(source_height, out_height)),
      across_(kernels, MakeAxisTaps(source_width, out_width), out_width),
      stride_(std::size_t(source_width) + kRowSlack),
      ring_rows_(down_.span) {
    ring_.resize(std::size_t(ring_rows_) * stride_);
    // WeighRows writes whole groups of pixels, so this row needs the same slack as the ring's.
    weighed_.resize(stride_);
    rows_.resize(std::size_t(down_.pairs) * 2);
    weights_.resize(std::size_t(down_.pairs) * 2);
}

std::uint32_t* Resampler::RowToFill() {
    // With 3 ring rows, source row 3 lands in slot 0, over row 0.
    return ring_.data() + std::size_t(next_source_row_ % ring_rows_) * stride_;
}

const std::uint32_t* Resampler::SourceRow(int row) const {
    return ring_.data() + std::size_t(row % ring_rows_) * stride_;
}

void Resampler::AddRow(const std::uint32_t* row) {
    std::memcpy(RowToFill(), row, std::size_t(source_width_) * sizeof(std::uint32_t));
    RowFilled();
}

void Resampler::RowFilled() {
    if (next_source_row_ >= source_height_) {
        return;
    }
    ++next_source_row_;
    // An output row is complete once the last source row that it takes is in.
    while (next_out_row_ < out_height_) {
        const TapPair* pairs = down_.taps.data() + std::size_t(next_out_row_) * down_.pairs;
        int last = 0;
        for (int p = 0, used = UsedPairs(pairs, down_.pairs); p < used; ++p) {
            // Only `second` is looked at, so it must be the later row of its pair.
            last = std::max(last, pairs[p].second);
        }
        // Rows 0 to next_source_row_ - 1 are in: after two rows, an output row ending at row 1 is
        // written and one ending at row 3 waits.
        if (last >= next_source_row_) {
            break;
        }
        EmitRow(next_out_row_++);
    }
}

void Resampler::EmitRow(int y) {
    const TapPair* pairs = down_.taps.data() + std::size_t(y) * down_.pairs;
    const std::uint32_t* row = nullptr;
    // Weights of 64 + 64 on one row would give back the same bytes, so the weighing is skipped.
    if (pairs[0].first == pairs[0].second &&
        pairs[0].first_weight + pairs[0].second_weight == kWeightOne) {
        row = SourceRow(pairs[0].first);  // a source row taken whole
    } else {
        // Most rows take fewer source rows than the most that one takes.
        const int used = UsedPairs(pairs, down_.pairs);
        for (int p = 0; p < used; ++p) {
            rows_[std::size_t(2 * p)] = SourceRow(pairs[p].first);
            rows_[std::size_t(2 * p + 1)] = SourceRow(pairs[p].second);
            weights_[std::size_t(2 * p)] = pairs[p].first_weight;
            weights_[std::size_t(2 * p + 1)] = pairs[p].second_weight;
        }
        WeighRows(kernels_, rows_.data(), weights_.data(), used, source_width_, weighed_.data());
        row = weighed_.data();
    }
    across_.Run(row, out_ + std::size_t(y) * std::size_t(out_width_));
}

}  // namespace pixels
