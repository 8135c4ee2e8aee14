/*
 * The x86 kernels of the slide filter: weighing source rows together with SSSE3 or AVX2, and
 * resampling across a row with SSSE3. All of them interleave the bytes of two pixels, multiply-add
 * them with a pair of weights into 16-bit sums, and round and pack at the end. Functions are
 * compiled for their instruction set one by one, so a caller must ask HaveSsse3 or HaveAvx2 before
 * entering them. On other processors those answers are false and the kernels abort.
 */
#include "pixels/row_kernels_x86.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace pixels {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Multiply-add of unsigned bytes by signed weights (pmaddubsw) sums two pixels' channels in
// one step; (sum * 256 + 2^14) >> 15 (pmulhrsw) is the rounded sum / 128.
#define INFOSCREEN_SSSE3 __attribute__((target("ssse3")))

// `Pairs` above zero fixes the inner loop's count at compile time; zero takes it from
// `pairs_at_run`.
template <int Pairs>
INFOSCREEN_SSSE3 void WeighRowsSsse3Of(const std::uint32_t* const* rows, const std::int8_t* weights,
                                       int pairs_at_run, int width, std::uint32_t* out) {
    const int pairs = Pairs > 0 ? Pairs : pairs_at_run;
    const __m128i scale = _mm_set1_epi16(256);
    // Goes by whole groups of four with unaligned loads and stores, so up to 3 pixels past `width`
    // are touched in every row and in `out`.
    for (int x = 0; x < width; x += 4) {
        __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
        for (int p = 0; p < pairs; ++p) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * p] + x));
            const __m128i b =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * p + 1] + x));
            // The first weight goes in the low byte, to meet the byte of `a` that the unpacking
            // puts first. Weights 96 and 32 make 0x2060; channel values 200 and 100 then sum to
            // 19200 + 3200 = 22400, which rounds to 175. The casts to unsigned keep a sign from
            // spreading into the other weight's byte.
            const __m128i weight = _mm_set1_epi16(
                std::int16_t(std::uint8_t(weights[2 * p]) | std::uint8_t(weights[2 * p + 1]) << 8));
            // The pixels must be the first operand, which is read as unsigned; the weights are
            // read as signed. Sums stay within a signed 16-bit lane because weights adding up to
            // 128 give at most 32640.
            low = _mm_add_epi16(low, _mm_maddubs_epi16(_mm_unpacklo_epi8(a, b), weight));
            high = _mm_add_epi16(high, _mm_maddubs_epi16(_mm_unpackhi_epi8(a, b), weight));
        }
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + x),
            _mm_packus_epi16(_mm_mulhrs_epi16(low, scale), _mm_mulhrs_epi16(high, scale)));
    }
}

// The same, eight pixels at a time. The unpacking and packing work within each half of the
// register, so the bytes come out in order.
#define INFOSCREEN_AVX2 __attribute__((target("avx2")))

template <int Pairs>
INFOSCREEN_AVX2 void WeighRowsAvx2Of(const std::uint32_t* const* rows, const std::int8_t* weights,
                                     int pairs_at_run, int width, std::uint32_t* out) {
    const int pairs = Pairs > 0 ? Pairs : pairs_at_run;
    const __m256i scale = _mm256_set1_epi16(256);
    // Touches up to 7 pixels past `width`, which is why the rows need more slack here than for the
    // SSSE3 loop.
    for (int x = 0; x < width; x += 8) {
        __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
        for (int p = 0; p < pairs; ++p) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * p] + x));
            const __m256i b =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * p + 1] + x));
            const __m256i weight = _mm256_set1_epi16(
                std::int16_t(std::uint8_t(weights[2 * p]) | std::uint8_t(weights[2 * p + 1]) << 8));
            // `low` gathers pixels 0, 1, 4 and 5 and `high` gathers 2, 3, 6 and 7; the pack below
            // joins them half by half into 0 to 7, so no permute is needed.
            low = _mm256_add_epi16(low, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weight));
            high = _mm256_add_epi16(high, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weight));
        }
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + x),
            _mm256_packus_epi16(_mm256_mulhrs_epi16(low, scale), _mm256_mulhrs_epi16(high, scale)));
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
        // Four pixels in a row from load[0]; load[1] is not used.
        pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + step->load[0]));
    } else {
        pixels = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + step->load[0]));
        // Fills the upper half and keeps the lower. The casts to float only change the type, not
        // the bits.
        pixels = _mm_castps_si128(_mm_loadh_pi(
            _mm_castsi128_ps(pixels), reinterpret_cast<const __m64*>(row + step->load[1])));
    }
    // This load faults on an unaligned address, so the table relies on the alignas(16) in
    // AcrossStep.
    pixels =
        _mm_shuffle_epi8(pixels, _mm_load_si128(reinterpret_cast<const __m128i*>(step->shuffle)));
    return _mm_maddubs_epi16(pixels,
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(step->weights)));
}

// Four output pixels at a time: two steps side by side, as many of each as the four need.
template <bool Near>
INFOSCREEN_SSSE3 void AcrossFourAtATime(const std::uint32_t* row, const AcrossStep* step,
                                        const int* group_pairs, int out_width, std::uint32_t* out) {
    const __m128i scale = _mm_set1_epi16(256);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    for (int x = 0; x < out_width; x += 4) {
        // Steps are used up strictly in order: `pairs` for outputs x and x + 1, then as many for x
        // + 2 and x + 3. A count of 3 thus takes six steps. The count must be at least 1, as each
        // half takes its first step before its loop.
        const int pairs = *group_pairs++;
        __m128i left = AcrossStepSsse3<Near>(row, step++);
        for (int p = 1; p < pairs; ++p) {
            left = _mm_add_epi16(left, AcrossStepSsse3<Near>(row, step++));
        }
        __m128i right = AcrossStepSsse3<Near>(row, step++);
        for (int p = 1; p < pairs; ++p) {
            right = _mm_add_epi16(right, AcrossStepSsse3<Near>(row, step++));
        }
        // The mask clears the top byte, to match the zero that the portable kernel leaves there.
        const __m128i pixels = _mm_and_si128(
            _mm_packus_epi16(_mm_mulhrs_epi16(left, scale), _mm_mulhrs_epi16(right, scale)),
            colour);
        if (x + 4 <= out_width) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), pixels);
        } else {
            // Output rows follow each other without slack, so a full store would run into the next
            // row or past the buffer. At a width of 10 the group at x = 8 copies just 2 pixels,
            // though its steps must still be laid out for both halves.
            std::uint32_t last[4];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(last), pixels);
            std::memcpy(out + x, last, std::size_t(out_width - x) * sizeof(std::uint32_t));
        }
    }
}

}  // namespace

INFOSCREEN_SSSE3 void WeighRowsSsse3(const std::uint32_t* const* rows, const std::int8_t* weights,
                                     int pairs, int width, std::uint32_t* out) {
    // One and two pairs get loops of their own with a fixed count; more share the general one.
    switch (pairs) {
        case 1:
            return WeighRowsSsse3Of<1>(rows, weights, 1, width, out);
        case 2:
            return WeighRowsSsse3Of<2>(rows, weights, 2, width, out);
        default:
            return WeighRowsSsse3Of<0>(rows, weights, pairs, width, out);
    }
}

INFOSCREEN_AVX2 void WeighRowsAvx2(const std::uint32_t* const* rows, const std::int8_t* weights,
                                   int pairs, int width, std::uint32_t* out) {
    switch (pairs) {
        case 1:
            return WeighRowsAvx2Of<1>(rows, weights, 1, width, out);
        case 2:
            return WeighRowsAvx2Of<2>(rows, weights, 2, width, out);
        default:
            return WeighRowsAvx2Of<0>(rows, weights, pairs, width, out);
    }
}

bool HaveSsse3() {
    // The processor is asked once, on the first call, and the answer is kept.
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}

bool HaveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

INFOSCREEN_SSSE3 void AcrossSsse3(bool near, const std::uint32_t* row, const AcrossStep* steps,
                                  const int* group_pairs, int out_width, std::uint32_t* out) {
    // Chosen once per row, so the steps inside do not test `near` again.
    return near ? AcrossFourAtATime<true>(row, steps, group_pairs, out_width, out)
                : AcrossFourAtATime<false>(row, steps, group_pairs, out_width, out);
}

#else

bool HaveSsse3() {
    return false;
}

bool HaveAvx2() {
    return false;
}

// The dispatch code names these kernels on every platform, so they need a body here too; HaveSsse3
// and HaveAvx2 keep WeighRows from reaching them.
void WeighRowsSsse3(const std::uint32_t* const*, const std::int8_t*, int, int, std::uint32_t*) {
    std::abort();
}

void WeighRowsAvx2(const std::uint32_t* const*, const std::int8_t*, int, int, std::uint32_t*) {
    std::abort();
}

void AcrossSsse3(bool, const std::uint32_t*, const AcrossStep*, const int*, int, std::uint32_t*) {
    std::abort();
}

#endif

}  // namespace pixels
