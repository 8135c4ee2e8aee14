#include "platform/resample_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#define INFOSCREEN_SIMD_ROWS 1
#include <immintrin.h>
#endif

namespace platform {
namespace {

int RoundUpTo4(int count) {
    return (count + 3) & ~3;
}

// The exact share of each source pixel in output pixel i, from the first pixel it touches.
void ExactTaps(int source, int out, int i, std::vector<std::pair<int, double>>& taps) {
    taps.clear();
    if (out <= source) {
        // Output pixel i covers [i, i + 1) * source / out of the source.
        const double begin = double(i) * source / out;
        const double end = double(i + 1) * source / out;
        const int last = std::min(source - 1, int(std::ceil(end)) - 1);
        for (int j = int(begin); j <= last; ++j) {
            const double overlap = std::min(end, double(j + 1)) - std::max(begin, double(j));
            taps.emplace_back(j, overlap * out / source);
        }
    } else {
        const double centre = std::clamp((i + 0.5) * source / out - 0.5, 0.0, double(source - 1));
        const int j = std::min(int(centre), source - 1);
        taps.emplace_back(j, 1 - (centre - j));
        if (j + 1 < source) {
            taps.emplace_back(j + 1, centre - j);
        }
    }
}

// The shares in 128ths, rounded along their running sum, appended to `rounded`: they add up
// to exactly 128 and none is off by a whole 128th. Zero shares at either end are dropped.
void RoundTaps(const std::vector<std::pair<int, double>>& exact,
               std::vector<std::pair<int, int>>& rounded) {
    const std::size_t start = rounded.size();
    double running = 0;
    int given = 0;
    for (std::size_t k = 0; k < exact.size(); ++k) {
        running += exact[k].second;
        const int upto =
            k + 1 == exact.size() ? kWeightOne : int(std::lround(running * kWeightOne));
        if (upto > given || rounded.size() > start) {
            rounded.emplace_back(exact[k].first, upto - given);
        }
        given = upto;
    }
    while (rounded.back().second == 0) {
        rounded.pop_back();
    }
}

}  // namespace

AxisTaps MakeAxisTaps(int source, int out) {
    AxisTaps axis;
    axis.identity = source == out;
    // Every output pixel's taps one after the other, from starts[i].
    std::vector<std::pair<int, double>> exact;
    std::vector<std::pair<int, int>> rounded;
    std::vector<std::size_t> starts(static_cast<std::size_t>(out) + 1);
    for (int i = 0; i < out; ++i) {
        starts[std::size_t(i)] = rounded.size();
        ExactTaps(source, out, i, exact);
        RoundTaps(exact, rounded);
        const int count = int(rounded.size() - starts[std::size_t(i)]);
        axis.span = std::max(axis.span, count);
        axis.pairs = std::max(axis.pairs, (count + 1) / 2);
    }
    starts[std::size_t(out)] = rounded.size();
    axis.taps.resize(std::size_t(out) * std::size_t(axis.pairs));
    for (int i = 0; i < out; ++i) {
        const std::pair<int, int>* taps = rounded.data() + starts[std::size_t(i)];
        const std::size_t count = starts[std::size_t(i) + 1] - starts[std::size_t(i)];
        TapPair* pairs = axis.taps.data() + std::size_t(i) * std::size_t(axis.pairs);
        for (int p = 0; p < axis.pairs; ++p) {
            // Unused pairs weigh nothing; they point where a used one would, within the source.
            pairs[p].first = pairs[p].second = std::min(taps[0].first + 2 * p, source - 1);
        }
        if (count == 1) {
            pairs[0].first_weight = pairs[0].second_weight = kWeightOne / 2;
            continue;
        }
        for (std::size_t k = 0; k < count; ++k) {
            TapPair& pair = pairs[k / 2];
            if (k % 2 == 0) {
                pair.first = pair.second = taps[k].first;
                pair.first_weight = std::int8_t(taps[k].second);
            } else {
                pair.second = taps[k].first;
                pair.second_weight = std::int8_t(taps[k].second);
            }
        }
    }
    return axis;
}

namespace {

// Portable kernels: plain loops that the compiler can vectorise, with the SIMD rounding.
std::uint8_t RoundWeighed(int sum) {
    return std::uint8_t((sum + kWeightOne / 2) >> 7);
}

void WeighRowsPortable(const std::uint32_t* const* rows, const std::int8_t* weights, int pairs,
                       int width, std::uint32_t* out) {
    constexpr int kChunk = 64;
    const int bytes = RoundUpTo4(width) * 4;
    auto* target = reinterpret_cast<std::uint8_t*>(out);
    for (int start = 0; start < bytes; start += kChunk) {
        const int count = std::min(kChunk, bytes - start);
        std::uint16_t sums[kChunk] = {};
        for (int k = 0; k < 2 * pairs; ++k) {
            const auto* source = reinterpret_cast<const std::uint8_t*>(rows[k]) + start;
            const std::uint16_t weight = std::uint16_t(weights[k]);
            for (int i = 0; i < count; ++i) {
                sums[i] = std::uint16_t(sums[i] + weight * source[i]);
            }
        }
        for (int i = 0; i < count; ++i) {
            target[start + i] = RoundWeighed(sums[i]);
        }
    }
}

void AcrossPortable(const std::uint32_t* row, const TapPair* taps, int pairs, int out_width,
                    std::uint32_t* out) {
    for (int x = 0; x < out_width; ++x) {
        const TapPair* pair = taps + std::size_t(x) * std::size_t(pairs);
        int sums[3] = {0, 0, 0};
        for (int p = 0; p < pairs; ++p) {
            const std::uint32_t a = row[pair[p].first], b = row[pair[p].second];
            for (int c = 0; c < 3; ++c) {
                sums[c] += pair[p].first_weight * int((a >> (8 * c)) & 0xFF) +
                           pair[p].second_weight * int((b >> (8 * c)) & 0xFF);
            }
        }
        out[x] = std::uint32_t(RoundWeighed(sums[2])) << 16 |
                 std::uint32_t(RoundWeighed(sums[1])) << 8 | RoundWeighed(sums[0]);
    }
}

#ifdef INFOSCREEN_SIMD_ROWS

// Multiply-add of unsigned bytes by signed weights (pmaddubsw) sums two pixels' channels in
// one step; (sum * 256 + 2^14) >> 15 (pmulhrsw) is the rounded sum / 128.
#define INFOSCREEN_SSSE3 __attribute__((target("ssse3")))

template <int Pairs>
INFOSCREEN_SSSE3 void WeighRowsSsse3(const std::uint32_t* const* rows, const std::int8_t* weights,
                                     int pairs_at_run, int width, std::uint32_t* out) {
    const int pairs = Pairs > 0 ? Pairs : pairs_at_run;
    const __m128i scale = _mm_set1_epi16(256);
    for (int x = 0; x < width; x += 4) {
        __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
        for (int p = 0; p < pairs; ++p) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * p] + x));
            const __m128i b =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * p + 1] + x));
            const __m128i weight = _mm_set1_epi16(
                std::int16_t(std::uint8_t(weights[2 * p]) | std::uint8_t(weights[2 * p + 1]) << 8));
            low = _mm_add_epi16(low, _mm_maddubs_epi16(_mm_unpacklo_epi8(a, b), weight));
            high = _mm_add_epi16(high, _mm_maddubs_epi16(_mm_unpackhi_epi8(a, b), weight));
        }
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + x),
            _mm_packus_epi16(_mm_mulhrs_epi16(low, scale), _mm_mulhrs_epi16(high, scale)));
    }
}

INFOSCREEN_SSSE3 void WeighRowsSsse3(const std::uint32_t* const* rows, const std::int8_t* weights,
                                     int pairs, int width, std::uint32_t* out) {
    switch (pairs) {
        case 1:
            return WeighRowsSsse3<1>(rows, weights, 1, width, out);
        case 2:
            return WeighRowsSsse3<2>(rows, weights, 2, width, out);
        default:
            return WeighRowsSsse3<0>(rows, weights, pairs, width, out);
    }
}

// The same, eight pixels at a time. The unpacking and packing work within each half of the
// register, so the bytes come out in order.
#define INFOSCREEN_AVX2 __attribute__((target("avx2")))

template <int Pairs>
INFOSCREEN_AVX2 void WeighRowsAvx2(const std::uint32_t* const* rows, const std::int8_t* weights,
                                   int pairs_at_run, int width, std::uint32_t* out) {
    const int pairs = Pairs > 0 ? Pairs : pairs_at_run;
    const __m256i scale = _mm256_set1_epi16(256);
    for (int x = 0; x < width; x += 8) {
        __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
        for (int p = 0; p < pairs; ++p) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * p] + x));
            const __m256i b =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * p + 1] + x));
            const __m256i weight = _mm256_set1_epi16(
                std::int16_t(std::uint8_t(weights[2 * p]) | std::uint8_t(weights[2 * p + 1]) << 8));
            low = _mm256_add_epi16(low, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weight));
            high = _mm256_add_epi16(high, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weight));
        }
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + x),
            _mm256_packus_epi16(_mm256_mulhrs_epi16(low, scale), _mm256_mulhrs_epi16(high, scale)));
    }
}

INFOSCREEN_AVX2 void WeighRowsAvx2(const std::uint32_t* const* rows, const std::int8_t* weights,
                                   int pairs, int width, std::uint32_t* out) {
    switch (pairs) {
        case 1:
            return WeighRowsAvx2<1>(rows, weights, 1, width, out);
        case 2:
            return WeighRowsAvx2<2>(rows, weights, 2, width, out);
        default:
            return WeighRowsAvx2<0>(rows, weights, pairs, width, out);
    }
}

// Two output pixels of one step: their source pixels are loaded (four from one place when
// they are near, else two for each into one half of the register), shuffled so that each
// channel of the first lies next to the same channel of the second, and multiplied-added with
// their weights.
template <bool Near>
INFOSCREEN_SSSE3 __m128i AcrossStepSsse3(const std::uint32_t* row, const AcrossStep* step) {
    __m128i pixels;
    if (Near) {
        pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + step->load[0]));
    } else {
        pixels = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + step->load[0]));
        pixels = _mm_castps_si128(_mm_loadh_pi(
            _mm_castsi128_ps(pixels), reinterpret_cast<const __m64*>(row + step->load[1])));
    }
    pixels =
        _mm_shuffle_epi8(pixels, _mm_load_si128(reinterpret_cast<const __m128i*>(step->shuffle)));
    return _mm_maddubs_epi16(pixels,
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(step->weights)));
}

// Four output pixels at a time: two steps side by side, as many of each as the four need.
template <bool Near>
INFOSCREEN_SSSE3 void AcrossSimd(const std::uint32_t* row, const AcrossStep* step,
                                 const int* group_pairs, int out_width, std::uint32_t* out) {
    const __m128i scale = _mm_set1_epi16(256);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    for (int x = 0; x < out_width; x += 4) {
        const int pairs = *group_pairs++;
        __m128i left = AcrossStepSsse3<Near>(row, step++);
        for (int p = 1; p < pairs; ++p) {
            left = _mm_add_epi16(left, AcrossStepSsse3<Near>(row, step++));
        }
        __m128i right = AcrossStepSsse3<Near>(row, step++);
        for (int p = 1; p < pairs; ++p) {
            right = _mm_add_epi16(right, AcrossStepSsse3<Near>(row, step++));
        }
        const __m128i pixels = _mm_and_si128(
            _mm_packus_epi16(_mm_mulhrs_epi16(left, scale), _mm_mulhrs_epi16(right, scale)),
            colour);
        if (x + 4 <= out_width) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), pixels);
        } else {
            std::uint32_t last[4];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(last), pixels);
            std::memcpy(out + x, last, std::size_t(out_width - x) * sizeof(std::uint32_t));
        }
    }
}

#endif

bool HaveSsse3() {
#ifdef INFOSCREEN_SIMD_ROWS
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
#else
    return false;
#endif
}

bool HaveAvx2() {
#ifdef INFOSCREEN_SIMD_ROWS
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
#else
    return false;
#endif
}

bool UseSimd(RowKernels kernels) {
    return kernels != RowKernels::Portable && HaveSsse3();
}

}  // namespace

bool HaveKernels(RowKernels kernels) {
    return kernels != RowKernels::Ssse3 || HaveSsse3();
}

void WeighRows(RowKernels kernels, const std::uint32_t* const* rows, const std::int8_t* weights,
               int pairs, int width, std::uint32_t* out) {
#ifdef INFOSCREEN_SIMD_ROWS
    if (kernels == RowKernels::Fastest && HaveAvx2()) {
        return WeighRowsAvx2(rows, weights, pairs, width, out);
    }
    if (UseSimd(kernels)) {
        return WeighRowsSsse3(rows, weights, pairs, width, out);
    }
#endif
    WeighRowsPortable(rows, weights, pairs, width, out);
}

int UsedPairs(const TapPair* pairs, int count) {
    int used = 0;
    while (used < count && pairs[used].first_weight + pairs[used].second_weight > 0) {
        ++used;
    }
    return used;
}

AcrossRow::AcrossRow(RowKernels kernels, AxisTaps taps, int out_width)
    : simd_(UseSimd(kernels)), taps_(std::move(taps)), out_width_(out_width) {
    if (!simd_ || taps_.identity) {
        return;
    }
    const int pairs = taps_.pairs;
    // Outputs past the width weigh nothing and read where the last one does.
    auto pair_of = [&](int x, int p) {
        if (x < out_width) {
            return taps_.taps[std::size_t(x) * std::size_t(pairs) + std::size_t(p)];
        }
        TapPair last = taps_.taps[std::size_t(out_width - 1) * std::size_t(pairs) + std::size_t(p)];
        return TapPair{last.first, last.first, 0, 0};
    };
    auto used_pairs = [&](int x) {
        return x < out_width
                   ? UsedPairs(taps_.taps.data() + std::size_t(x) * std::size_t(pairs), pairs)
                   : 0;
    };
    // Steps in order of use: for each four outputs, the steps of the left two, then those of
    // the right two, each as many as the most that one of the four needs.
    std::vector<std::pair<TapPair, TapPair>> stepped;
    for (int x = 0; x < out_width; x += 4) {
        int group = 1;
        for (int i = 0; i < 4; ++i) {
            group = std::max(group, used_pairs(x + i));
        }
        group_pairs_.push_back(group);
        for (int side = 0; side < 4; side += 2) {
            for (int p = 0; p < group; ++p) {
                stepped.emplace_back(pair_of(x + side, p), pair_of(x + side + 1, p));
            }
        }
    }
    // Both outputs of every step within four source pixels (shrinking by less than about two,
    // as after the DCT scaling): one load for the two.
    near_ = std::all_of(stepped.begin(), stepped.end(), [](const auto& two) {
        return two.second.first >= two.first.first && two.second.second - two.first.first < 4;
    });
    steps_.resize(stepped.size());
    for (std::size_t i = 0; i < stepped.size(); ++i) {
        AcrossStep& step = steps_[i];
        const TapPair halves[2] = {stepped[i].first, stepped[i].second};
        step.load[0] = halves[0].first;
        step.load[1] = halves[1].first;
        for (int half = 0; half < 2; ++half) {
            const TapPair& pair = halves[half];
            // Byte offsets of the two pixels in the bytes loaded for this half.
            const int first = near_ ? 4 * (pair.first - step.load[0]) : 8 * half;
            const int second = first + 4 * (pair.second - pair.first);
            for (int c = 0; c < 4; ++c) {
                step.shuffle[8 * half + 2 * c] = std::uint8_t(first + c);
                step.shuffle[8 * half + 2 * c + 1] = std::uint8_t(second + c);
                step.weights[8 * half + 2 * c] = pair.first_weight;
                step.weights[8 * half + 2 * c + 1] = pair.second_weight;
            }
        }
    }
}

void AcrossRow::Run(const std::uint32_t* row, std::uint32_t* out) const {
    if (taps_.identity) {
        // The width in a local, or the compiler fears that `out` overlaps it and copies one
        // pixel at a time.
        const int width = out_width_;
        for (int x = 0; x < width; ++x) {
            out[x] = row[x] & 0x00FFFFFFu;
        }
        return;
    }
#ifdef INFOSCREEN_SIMD_ROWS
    if (simd_) {
        return near_ ? AcrossSimd<true>(row, steps_.data(), group_pairs_.data(), out_width_, out)
                     : AcrossSimd<false>(row, steps_.data(), group_pairs_.data(), out_width_, out);
    }
#endif
    AcrossPortable(row, taps_.taps.data(), taps_.pairs, out_width_, out);
}

}  // namespace platform
