#include "platform/resampler.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr std::uint32_t kOne = 65536;

// Makes the weights of one output pixel sum to exactly kOne, the rounding going to the largest.
void Normalise(std::uint32_t* weights, int count) {
    std::uint32_t sum = 0;
    int largest = 0;
    for (int i = 0; i < count; ++i) {
        sum += weights[i];
        if (weights[i] > weights[largest]) {
            largest = i;
        }
    }
    weights[largest] += kOne - sum;
}

}  // namespace

Resampler::Taps Resampler::MakeTaps(int source, int out) {
    Taps taps;
    taps.first.resize(std::size_t(out));
    taps.count.resize(std::size_t(out));
    taps.offset.resize(std::size_t(out));
    for (int i = 0; i < out; ++i) {
        taps.offset[std::size_t(i)] = int(taps.weights.size());
        if (out <= source) {
            // Area: output pixel i covers [i, i + 1) * source / out of the source.
            const double begin = double(i) * source / out;
            const double end = double(i + 1) * source / out;
            const int first = int(begin);
            const int last = std::min(source - 1, int(std::ceil(end)) - 1);
            for (int j = first; j <= last; ++j) {
                const double overlap = std::min(end, double(j + 1)) - std::max(begin, double(j));
                taps.weights.push_back(std::uint32_t(std::lround(overlap * out / source * kOne)));
            }
            taps.first[std::size_t(i)] = first;
            taps.count[std::size_t(i)] = last - first + 1;
        } else {
            // Bilinear, pixel centres aligned.
            const double centre =
                std::clamp((i + 0.5) * source / out - 0.5, 0.0, double(source - 1));
            const int first = std::min(int(centre), source - 1);
            const double fraction = centre - first;
            taps.first[std::size_t(i)] = first;
            if (first + 1 < source && fraction > 0) {
                taps.weights.push_back(std::uint32_t(std::lround((1 - fraction) * kOne)));
                taps.weights.push_back(std::uint32_t(std::lround(fraction * kOne)));
                taps.count[std::size_t(i)] = 2;
            } else {
                taps.weights.push_back(kOne);
                taps.count[std::size_t(i)] = 1;
            }
        }
        Normalise(taps.weights.data() + taps.offset[std::size_t(i)], taps.count[std::size_t(i)]);
        taps.widest = std::max(taps.widest, taps.count[std::size_t(i)]);
    }
    return taps;
}

Resampler::Resampler(int source_width, int source_height, int out_width, int out_height,
                     std::uint32_t* out_pixels)
    : source_width_(source_width),
      source_height_(source_height),
      out_width_(out_width),
      out_height_(out_height),
      out_(out_pixels),
      across_(MakeTaps(source_width, out_width)),
      down_(MakeTaps(source_height, out_height)) {
    ring_rows_ = down_.widest;
    ring_.resize(std::size_t(ring_rows_) * std::size_t(out_width) * 3);
    rows_.resize(std::size_t(ring_rows_));
}

void Resampler::ResampleRow(const std::uint32_t* row, std::uint16_t* out) const {
    for (int x = 0; x < out_width_; ++x) {
        const std::uint32_t* source = row + across_.first[std::size_t(x)];
        const std::uint32_t* weight = across_.weights.data() + across_.offset[std::size_t(x)];
        const int count = across_.count[std::size_t(x)];
        std::uint32_t red = 0, green = 0, blue = 0;
        for (int k = 0; k < count; ++k) {
            const std::uint32_t pixel = source[k];
            red += weight[k] * ((pixel >> 16) & 0xFF);
            green += weight[k] * ((pixel >> 8) & 0xFF);
            blue += weight[k] * (pixel & 0xFF);
        }
        // 255 x 65536 fits in 32 bits; keep 8 bits of fraction.
        out[3 * x] = std::uint16_t((red + 128) >> 8);
        out[3 * x + 1] = std::uint16_t((green + 128) >> 8);
        out[3 * x + 2] = std::uint16_t((blue + 128) >> 8);
    }
}

void Resampler::AddRow(const std::uint32_t* row) {
    if (next_source_row_ >= source_height_) {
        return;
    }
    const std::size_t stride = std::size_t(out_width_) * 3;
    ResampleRow(row, ring_.data() + std::size_t(next_source_row_ % ring_rows_) * stride);
    ++next_source_row_;
    while (next_out_row_ < out_height_ &&
           down_.first[std::size_t(next_out_row_)] + down_.count[std::size_t(next_out_row_)] <=
               next_source_row_) {
        EmitRow(next_out_row_++);
    }
}

void Resampler::EmitRow(int y) {
    const std::size_t stride = std::size_t(out_width_) * 3;
    const int first = down_.first[std::size_t(y)];
    const int count = down_.count[std::size_t(y)];
    const std::uint32_t* weight = down_.weights.data() + down_.offset[std::size_t(y)];
    std::uint32_t* out = out_ + std::size_t(y) * std::size_t(out_width_);
    if (count == 1) {
        const std::uint16_t* source = ring_.data() + std::size_t(first % ring_rows_) * stride;
        for (int x = 0; x < out_width_; ++x) {
            out[x] = std::uint32_t((source[3 * x] + 128) >> 8) << 16 |
                     std::uint32_t((source[3 * x + 1] + 128) >> 8) << 8 |
                     std::uint32_t((source[3 * x + 2] + 128) >> 8);
        }
        return;
    }
    const std::uint16_t** rows = rows_.data();
    const int taps = count;
    for (int k = 0; k < taps; ++k) {
        rows[k] = ring_.data() + std::size_t((first + k) % ring_rows_) * stride;
    }
    for (int x = 0; x < out_width_; ++x) {
        // 65280 x 65536 still fits in 32 bits.
        std::uint32_t red = 0, green = 0, blue = 0;
        for (int k = 0; k < taps; ++k) {
            red += weight[k] * rows[k][3 * x];
            green += weight[k] * rows[k][3 * x + 1];
            blue += weight[k] * rows[k][3 * x + 2];
        }
        out[x] = ((red + (1u << 23)) >> 24) << 16 | ((green + (1u << 23)) >> 24) << 8 |
                 ((blue + (1u << 23)) >> 24);
    }
}

}  // namespace platform
