#include "pixels/resampler.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "tests/support/resample_reference.h"

namespace {

struct ResampleCase {
    pixels::Size source, out;
};

void PrintTo(const ResampleCase& c, std::ostream* out) {
    *out << c.source.width << "x" << c.source.height << " to " << c.out.width << "x"
         << c.out.height;
}

class Resampling : public ::testing::TestWithParam<ResampleCase> {
  protected:
    // Noise: every pixel unlike its neighbours, the hardest content for rounding.
    pixels::Bitmap Noise() const {
        const ResampleCase& c = GetParam();
        pixels::Bitmap source(c.source.width, c.source.height);
        std::mt19937 random(7);
        for (pixels::Color& pixel : source.pixels) {
            pixel = random() & 0x00FFFFFFu;
        }
        return source;
    }

    static pixels::Bitmap Resample(const pixels::Bitmap& source, pixels::Size out,
                                   pixels::RowKernels kernels) {
        pixels::Bitmap result(out.width, out.height);
        pixels::Resampler resampler(source.width, source.height, out.width, out.height,
                                    result.pixels.data(), kernels);
        for (int y = 0; y < source.height; ++y) {
            resampler.AddRow(source.Row(y));
        }
        EXPECT_EQ(resampler.RowsDone(), out.height);
        return result;
    }
};

// Fixed-point weights in 128ths, each channel rounded twice: within two levels of the exact
// filter even where every pixel differs from the next.
TEST_P(Resampling, StaysWithinTwoLevelsOfTheExactFilter) {
    const ResampleCase& c = GetParam();
    const pixels::Bitmap source = Noise();
    EXPECT_LE(testing_support::WorstChannelDifference(
                  Resample(source, c.out, pixels::RowKernels::Fastest),
                  testing_support::ReferenceResample(source, c.out)),
              2);
}

// Each kind of SIMD rows and the portable ones give the very same pixels, tails and all.
TEST_P(Resampling, SimdAndPortableRowsAgree) {
    const ResampleCase& c = GetParam();
    const pixels::Bitmap source = Noise();
    const pixels::Bitmap portable = Resample(source, c.out, pixels::RowKernels::Portable);
    for (pixels::RowKernels kernels : {pixels::RowKernels::Fastest, pixels::RowKernels::Ssse3}) {
        if (pixels::HaveKernels(kernels)) {
            EXPECT_EQ(Resample(source, c.out, kernels).pixels, portable.pixels);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Resampling,
    ::testing::Values(ResampleCase{{1, 1}, {5, 3}}, ResampleCase{{3, 1}, {1, 7}},
                      ResampleCase{{17, 9}, {5, 3}}, ResampleCase{{7, 7}, {7, 7}},
                      ResampleCase{{1921, 5}, {1880, 3}}, ResampleCase{{64, 48}, {97, 31}},
                      ResampleCase{{301, 199}, {13, 11}}, ResampleCase{{2, 2}, {1, 1}},
                      ResampleCase{{33, 65}, {7, 130}}));

}  // namespace
