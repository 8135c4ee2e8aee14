/*
 * Resampling is split into two passes, first across each source row and then down the columns. The
 * constructor works out the weights of both axes once. AddRow then takes the source rows in order
 * from the top, stores each one resampled across in a ring buffer, and calls EmitRow for every
 * output row whose source rows have all arrived. EmitRow blends the ring's rows into sums and
 * rounds them into the caller's pixels. The ring slot of a source row is its number modulo the
 * ring's size, so writing and reading must agree on that number.
 */
#include "platform/resampler.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Weights in 256ths: across, two 8-bit channels then fit one 32-bit multiply (red and blue in
// 16-bit lanes); down, each channel is a plane that the compiler can vectorise. The rounding
// costs under one level.
constexpr std::uint32_t kOne = 256;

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
    // The sum may lie above kOne; the unsigned difference then wraps and the addition wraps back,
    // which lowers the weight correctly. Needs at least one weight. Three equal thirds round to 85
    // each, 255 in all, so the first becomes 86.
    weights[largest] += kOne - sum;
}

// One source row resampled across, `Count` taps for every output pixel, into three planes of
// channels x 256.
template <int Count>
void Across(const std::uint32_t* row, std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue,
            int out_width, const int* first, const std::uint32_t* weights, int count) {
    // With a Count above 0 the number of taps is a compile-time constant, so the compiler can
    // unroll the inner loop; 0 stands for a count known only at run time.
    const int taps = Count > 0 ? Count : count;
    for (int x = 0; x < out_width; ++x) {
        const std::uint32_t* source = row + first[x];
        const std::uint32_t* weight = weights + std::size_t(x) * std::size_t(taps);
        std::uint32_t red_blue = 0, green_sum = 0;
        for (int k = 0; k < taps; ++k) {
            const std::uint32_t pixel = source[k];
            // Blue adds up to at most 255 * 256 = 65280, which fits its 16 bits, so nothing
            // carries into red above it. This holds only because the weights sum to exactly 256.
            red_blue += weight[k] * (pixel & 0x00FF00FFu);
            green_sum += weight[k] * ((pixel >> 8) & 0xFFu);
        }
        red[x] = std::uint16_t(red_blue >> 16);
        green[x] = std::uint16_t(green_sum);
        blue[x] = std::uint16_t(red_blue);
    }
}

// One plane of an output row from `Count` planes resampled across: channel x 65536.
template <int Count>
void DownPlane(const std::uint16_t* const* planes, const std::uint32_t* weight, std::uint32_t* sums,
               int out_width, int count) {
    const int taps = Count > 0 ? Count : count;
    for (int x = 0; x < out_width; ++x) {
        // The first plane is assigned, not added, so the sums left from the previous output row
        // need no clearing.
        sums[x] = weight[0] * planes[0][x];
    }
    for (int k = 1; k < taps; ++k) {
        const std::uint16_t* plane = planes[k];
        const std::uint32_t w = weight[k];
        for (int x = 0; x < out_width; ++x) {
            sums[x] += w * plane[x];
        }
    }
}

}  // namespace

Resampler::Taps Resampler::MakeTaps(int source, int out) {
    // First each output pixel's own taps, then all padded with zero weights to the widest, so
    // that the loops run the same count everywhere (no branch to mispredict per pixel).
    std::vector<std::vector<std::uint32_t>> own(static_cast<std::size_t>(out));
    Taps taps;
    taps.first.resize(std::size_t(out));
    for (int i = 0; i < out; ++i) {
        std::vector<std::uint32_t>& weights = own[std::size_t(i)];
        if (out <= source) {
            // Area: output pixel i covers [i, i + 1) * source / out of the source.
            const double begin = double(i) * source / out;
            const double end = double(i + 1) * source / out;
            const int first = int(begin);
            // The last source pixel touched, kept inside the source should the division round up.
            // From 5 pixels to 2, output pixel 0 covers [0, 2.5): pixels 0 to 2 overlap by 1, 1
            // and 0.5, giving weights 102, 102 and 51, which Normalise turns into 103, 102 and 51.
            const int last = std::min(source - 1, int(std::ceil(end)) - 1);
            for (int j = first; j <= last; ++j) {
                const double overlap = std::min(end, double(j + 1)) - std::max(begin, double(j));
                weights.push_back(std::uint32_t(std::lround(overlap * out / source * kOne)));
            }
            taps.first[std::size_t(i)] = first;
        } else {
            // Bilinear, pixel centres aligned.
            const double centre =
                std::clamp((i + 0.5) * source / out - 0.5, 0.0, double(source - 1));
            const int first = std::min(int(centre), source - 1);
            const double fraction = centre - first;
            taps.first[std::size_t(i)] = first;
            weights.push_back(std::uint32_t(std::lround((1 - fraction) * kOne)));
            if (first + 1 < source) {
                weights.push_back(std::uint32_t(std::lround(fraction * kOne)));
            }
        }
        Normalise(weights.data(), int(weights.size()));
        taps.widest = std::max(taps.widest, int(weights.size()));
    }
    taps.widest = std::min(taps.widest, source);
    taps.weights.assign(std::size_t(out) * std::size_t(taps.widest), 0);
    for (int i = 0; i < out; ++i) {
        const std::vector<std::uint32_t>& weights = own[std::size_t(i)];
        // Near the far edge the padding goes in front, to stay within the source.
        const int first = std::min(taps.first[std::size_t(i)], source - taps.widest);
        const int shift = taps.first[std::size_t(i)] - first;
        taps.first[std::size_t(i)] = first;
        std::copy(weights.begin(), weights.end(),
                  taps.weights.begin() + std::ptrdiff_t(i) * taps.widest + shift);
    }
    return taps;
}

// Keeps the pointer without owning it: out_pixels must have room for out_width * out_height
// pixels, rows packed without gaps, and outlive the calls to AddRow.
Resampler::Resampler(int source_width, int source_height, int out_width, int out_height,
                     std::uint32_t* out_pixels)
    : source_height_(source_height),
      out_width_(out_width),
      out_height_(out_height),
      out_(out_pixels),
      across_(MakeTaps(source_width, out_width)),
      down_(MakeTaps(source_height, out_height)) {
    ring_rows_ = down_.widest;
    ring_.resize(std::size_t(ring_rows_) * std::size_t(out_width) * 3);
    rows_.resize(std::size_t(ring_rows_));
    sums_.resize(std::size_t(out_width) * 3);
}

void Resampler::ResampleRow(const std::uint32_t* row, std::uint16_t* planes) const {
    const std::size_t width = std::size_t(out_width_);
    std::uint16_t* red = planes;
    std::uint16_t* green = planes + width;
    std::uint16_t* blue = planes + 2 * width;
    const int* first = across_.first.data();
    const std::uint32_t* weights = across_.weights.data();
    switch (across_.widest) {
        case 1:
            return Across<1>(row, red, green, blue, out_width_, first, weights, 1);
        case 2:
            return Across<2>(row, red, green, blue, out_width_, first, weights, 2);
        case 3:
            return Across<3>(row, red, green, blue, out_width_, first, weights, 3);
        default:
            return Across<0>(row, red, green, blue, out_width_, first, weights, across_.widest);
    }
}

void Resampler::AddRow(const std::uint32_t* row) {
    // Rows beyond the source's height are ignored.
    if (next_source_row_ >= source_height_) {
        return;
    }
    const std::size_t stride = std::size_t(out_width_) * 3;
    // Overwrites the row ring_rows_ earlier. No output row still needs it: the loop below has
    // already emitted all those whose taps ended before this row.
    ResampleRow(row, ring_.data() + std::size_t(next_source_row_ % ring_rows_) * stride);
    ++next_source_row_;
    // One source row may complete several output rows or none. From 2 rows to 4, all four start at
    // row 0 with two taps, so the first source row emits nothing and the second emits all four.
    while (next_out_row_ < out_height_ &&
           down_.first[std::size_t(next_out_row_)] + down_.widest <= next_source_row_) {
        EmitRow(next_out_row_++);
    }
}

void Resampler::EmitRow(int y) {
    const std::size_t width = std::size_t(out_width_);
    const std::size_t stride = width * 3;
    const int first = down_.first[std::size_t(y)];
    const int count = down_.widest;
    const std::uint32_t* weight = down_.weights.data() + std::size_t(y) * std::size_t(count);
    std::uint32_t* out = out_ + std::size_t(y) * width;
    const std::uint16_t** planes = rows_.data();
    for (int channel = 0; channel < 3; ++channel) {
        for (int k = 0; k < count; ++k) {
            planes[k] = ring_.data() + std::size_t((first + k) % ring_rows_) * stride +
                        std::size_t(channel) * width;
        }
        std::uint32_t* sums = sums_.data() + std::size_t(channel) * width;
        switch (count) {
            case 1:
                DownPlane<1>(planes, weight, sums, out_width_, 1);
                break;
            case 2:
                DownPlane<2>(planes, weight, sums, out_width_, 2);
                break;
            case 3:
                DownPlane<3>(planes, weight, sums, out_width_, 3);
                break;
            default:
                DownPlane<0>(planes, weight, sums, out_width_, count);
                break;
        }
    }
    const std::uint32_t* red = sums_.data();
    const std::uint32_t* green = red + width;
    const std::uint32_t* blue = green + width;
    for (std::size_t x = 0; x < width; ++x) {
        // Adding 0x8000 rounds to nearest. A sum is at most 255 * 65536, so the result never
        // passes 255 and needs no clamping; shifting down before shifting up drops the fraction
        // bits that would spill into the channel below.
        out[x] = ((red[x] + 0x8000u) >> 16) << 16 | ((green[x] + 0x8000u) >> 16) << 8 |
                 ((blue[x] + 0x8000u) >> 16);
    }
}

}  // namespace platform
