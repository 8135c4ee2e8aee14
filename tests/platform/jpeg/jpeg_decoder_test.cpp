#include "platform/jpeg/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "pixels/resampler.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/resample_reference.h"

namespace {

using pixels::Color;
using testing_support::JpegKind;
using testing_support::MakeJpeg;
using testing_support::Near;
using testing_support::ReferenceResample;
using testing_support::SolidJpeg;
using testing_support::WorstChannelDifference;

std::span<const std::uint8_t> Bytes(const std::string& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

struct GoodCase {
    const char* name;
    JpegKind kind;
    Color color;
    Color expected;
};

class DecodesGoodFiles : public ::testing::TestWithParam<GoodCase> {};

TEST_P(DecodesGoodFiles, HeaderAndPixels) {
    const GoodCase& c = GetParam();
    std::string file = SolidJpeg(48, 32, c.color, c.kind);
    platform::JpegHeader header = platform::ReadJpegHeader(Bytes(file));
    EXPECT_EQ(header.width, 48);
    EXPECT_EQ(header.height, 32);
    EXPECT_EQ(header.greyscale, c.kind == JpegKind::Greyscale);
    EXPECT_EQ(header.progressive, c.kind == JpegKind::Progressive);
    platform::DecodedJpeg decoded = platform::DecodeJpeg(Bytes(file));
    EXPECT_FALSE(decoded.error);
    ASSERT_EQ(decoded.bitmap.width, 48);
    EXPECT_TRUE(Near(decoded.bitmap.At(20, 20), c.expected))
        << std::hex << decoded.bitmap.At(20, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodesGoodFiles,
    ::testing::Values(GoodCase{"colour", JpegKind::Baseline, 0xE02030, 0xE02030},
                      GoodCase{"grey_shown_grey", JpegKind::Greyscale, 0x008000, 0x808080},
                      GoodCase{"progressive", JpegKind::Progressive, 0x2040E0, 0x2040E0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::string data;
    int header_code;
    int decode_code;
};

class RefusesBadFiles : public ::testing::TestWithParam<BadCase> {};

TEST_P(RefusesBadFiles, WithLibjpegsCode) {
    const BadCase& c = GetParam();
    try {
        platform::ReadJpegHeader(Bytes(c.data));
        FAIL() << "header accepted";
    } catch (const platform::JpegError& error) {
        EXPECT_EQ(error.code(), c.header_code);
        EXPECT_EQ(std::string(error.what()), "JPEG error #" + std::to_string(c.header_code));
    }
    platform::DecodedJpeg decoded = platform::DecodeJpeg(Bytes(c.data));
    ASSERT_TRUE(decoded.error);
    EXPECT_EQ(decoded.error->code(), c.decode_code);
}

INSTANTIATE_TEST_SUITE_P(Table, RefusesBadFiles,
                         ::testing::Values(BadCase{"empty", "", 42, 42},
                                           BadCase{"text", "this is no picture", 53, 53}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecoder, SoiOnlyFailsInTheHeader) {
    std::string data("\xFF\xD8", 2);
    EXPECT_THROW(platform::ReadJpegHeader(Bytes(data)), platform::JpegError);
}

// Top half red, bottom half blue, with enough detail that the pixel data outweighs the headers.
pixels::Color Noisy(int x, int y) {
    pixels::Color base = y < 128 ? 0xF00000u : 0x0000F0u;
    return base + pixels::Color((x * 31 + y * 17) % 16);
}

TEST(JpegDecoder, TruncatedDataKeepsTheRowsDecodedSoFar) {
    std::string file = MakeJpeg(256, 256, Noisy);
    std::string truncated = file.substr(0, file.size() * 3 / 5);
    platform::DecodedJpeg decoded = platform::DecodeJpeg(Bytes(truncated));
    // libjpeg completes early-ending data with an end-of-image marker: no fatal error.
    EXPECT_FALSE(decoded.error);
    ASSERT_EQ(decoded.bitmap.height, 256);
    EXPECT_TRUE(Near(decoded.bitmap.At(10, 2), 0xF00000, 40));
}

// Cut into the scans and followed by a second frame header, where none may appear: a fatal
// error after the header.
std::string WithStrayFrameHeader(JpegKind kind) {
    std::string file = MakeJpeg(256, 256, Noisy, kind);
    std::size_t sof = file.find(kind == JpegKind::Progressive ? "\xFF\xC2" : "\xFF\xC0");
    return file.substr(0, file.size() * 3 / 5) + file.substr(sof, 19);
}

TEST(JpegDecoder, DataErrorAfterTheHeaderKeepsTheRowsDecodedAndBlackForTheRest) {
    // Baseline: rows come as the data does, so the top half was decoded before the error.
    platform::DecodedJpeg baseline =
        platform::DecodeJpeg(Bytes(WithStrayFrameHeader(JpegKind::Baseline)));
    ASSERT_TRUE(baseline.error);
    EXPECT_EQ(baseline.error->code(), JERR_SOF_DUPLICATE);
    EXPECT_GT(baseline.rows_decoded, 128);
    EXPECT_TRUE(Near(baseline.bitmap.At(10, 2), 0xF00000, 40));
    EXPECT_TRUE(Near(baseline.bitmap.At(200, 120), 0xF00000, 40));
    // Progressive: the error comes while the scans are read, before any row: all black.
    platform::DecodedJpeg progressive =
        platform::DecodeJpeg(Bytes(WithStrayFrameHeader(JpegKind::Progressive)));
    ASSERT_TRUE(progressive.error);
    EXPECT_EQ(progressive.rows_decoded, 0);
    ASSERT_EQ(progressive.bitmap.height, 256);
    for (std::uint32_t pixel : progressive.bitmap.pixels) {
        ASSERT_EQ(pixel, 0u);
    }
}

TEST(JpegDecoder, RefusesDecompressionBombs) {
    // A tiny file whose header declares 60000 x 60000 pixels.
    std::string file = SolidJpeg(16, 16, 0xFFFFFF);
    std::size_t sof = file.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    file[sof + 5] = char(0xEA), file[sof + 6] = char(0x60);  // height 60000
    file[sof + 7] = char(0xEA), file[sof + 8] = char(0x60);  // width 60000
    EXPECT_EQ(platform::ReadJpegHeader(Bytes(file)).width, 60000);
    // Memory lent for the pixels comes back, although nothing was decoded into it.
    platform::DecodedJpeg decoded =
        platform::DecodeJpeg(Bytes(file), std::nullopt, nullptr, pixels::Bitmap(640, 480));
    ASSERT_TRUE(decoded.error);
    EXPECT_NE(std::string(decoded.error->what()).find("too large"), std::string::npos);
    EXPECT_TRUE(decoded.bitmap.pixels.empty());
    EXPECT_EQ(decoded.bitmap.width, 0);
    EXPECT_GE(decoded.bitmap.pixels.capacity(), 640u * 480u);
}

TEST(JpegDecoder, RefusesProgressiveFilesWithTooManyScans) {
    std::string file = SolidJpeg(32, 32, 0x808080, JpegKind::ManyScans);
    platform::DecodedJpeg decoded = platform::DecodeJpeg(Bytes(file));
    ASSERT_TRUE(decoded.error);
    EXPECT_NE(std::string(decoded.error->what()).find("scans"), std::string::npos);
}

// The scaled decode against a reference: the full-size decode, area-averaged (or, where the view
// is larger, interpolated) straight from its definition in floating point. Every slide goes
// through this path, so the table has odd sizes and pictures with detail in both directions.
pixels::Color Photo(int x, int y) {
    const double r = 128 + 90 * std::sin(x * 0.05) * std::cos(y * 0.03);
    const double g = 128 + 80 * std::sin((x + y) * 0.02);
    const double b = 100 + 60 * std::cos(x * 0.013 - y * 0.021) + ((x * 7 + y * 13) % 9);
    auto c = [](double v) { return pixels::Color(std::clamp(int(v), 0, 255)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

struct ScaleCase {
    int width, height;
    pixels::Size view;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height << " to " << c.view.width << "x" << c.view.height;
}

class ScaledDecode : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledDecode, EqualsTheAreaAverageOfTheFullDecode) {
    const ScaleCase& c = GetParam();
    std::string file = MakeJpeg(c.width, c.height, Photo);
    platform::DecodedJpeg full = platform::DecodeJpeg(Bytes(file));
    platform::DecodedJpeg scaled = platform::DecodeJpeg(Bytes(file), c.view);
    ASSERT_FALSE(full.error);
    ASSERT_FALSE(scaled.error);
    ASSERT_EQ(scaled.bitmap.width, c.view.width);
    ASSERT_EQ(scaled.bitmap.height, c.view.height);
    const pixels::Bitmap reference = ReferenceResample(full.bitmap, c.view);
    // The resampler alone, fed the full decode, is the reference but for rounding.
    pixels::Bitmap resampled(c.view.width, c.view.height);
    pixels::Resampler resampler(c.width, c.height, c.view.width, c.view.height,
                                resampled.pixels.data());
    for (int y = 0; y < c.height; ++y) {
        resampler.AddRow(full.bitmap.Row(y));
    }
    EXPECT_LE(WorstChannelDifference(resampled, reference), 1);
    // libjpeg's DCT scaling on the way differs from exact averaging by a few levels.
    EXPECT_LE(WorstChannelDifference(scaled.bitmap, reference), 10)
        << c.width << "x" << c.height << " to " << c.view.width << "x" << c.view.height;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScaledDecode,
    ::testing::Values(ScaleCase{17, 9, {5, 3}}, ScaleCase{64, 48, {97, 31}},
                      ScaleCase{301, 199, {100, 67}}, ScaleCase{256, 256, {256, 256}},
                      ScaleCase{33, 65, {7, 130}}, ScaleCase{640, 360, {639, 361}},
                      ScaleCase{1283, 721, {311, 170}}, ScaleCase{800, 600, {1021, 767}}));

// Detail finer than the view can show becomes its average, even grey, instead of moiré;
// coarse detail keeps its contrast.
TEST(JpegDecoder, FineDetailBecomesGreyAndCoarseDetailStays) {
    // Left half: one-pixel black and white stripes; right half: stripes 96 pixels wide.
    std::string file = MakeJpeg(3000, 1000, [](int x, int) {
        const bool white = x < 1500 ? x % 2 == 0 : (x / 96) % 2 == 0;
        return white ? pixels::Color(0xFFFFFF) : pixels::Color(0);
    });
    const pixels::Size view{451, 157};
    platform::DecodedJpeg decoded = platform::DecodeJpeg(Bytes(file), view);
    ASSERT_FALSE(decoded.error);
    auto rms_from_grey = [&](int from, int to) {
        double sum = 0;
        int count = 0;
        for (int y = 10; y < view.height - 10; ++y) {
            for (int x = from; x < to; ++x) {
                const double d = double(decoded.bitmap.At(x, y) & 0xFF) - 127.5;
                sum += d * d;
                ++count;
            }
        }
        return std::sqrt(sum / count);
    };
    EXPECT_LE(rms_from_grey(5, 220), 15.0);
    EXPECT_GE(rms_from_grey(235, 445), 85.0);
}

}  // namespace
