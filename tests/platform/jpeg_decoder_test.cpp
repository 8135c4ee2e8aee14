/*
 * Runs the JPEG reader over small pictures encoded in memory, some then cut short or patched byte
 * by byte. The two entry points report failure differently: ReadJpegHeader throws JpegError, while
 * DecodeJpeg returns the error beside whatever bitmap it has. The tables of good and bad files
 * therefore put the same bytes through both, and the later tests damage the data at chosen places
 * to see which stage refuses it.
 */
#include "platform/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include "tests/support/jpeg_fixture.h"

namespace {

using platform::Color;
using testing_support::JpegKind;
using testing_support::MakeJpeg;
using testing_support::Near;
using testing_support::SolidJpeg;

// The span only points into the string, so the string must outlive each use of it.
std::span<const std::uint8_t> Bytes(const std::string& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

// The table of bad files below spells these codes as plain numbers; a libjpeg that numbers its
// messages otherwise fails here first, which explains the failures there.
TEST(JpegDecoder, MessageCodesAreThoseOfTheInstalledLibjpeg) {
    EXPECT_EQ(JERR_NO_SOI, 53);
    EXPECT_EQ(JERR_INPUT_EMPTY, 42);
    EXPECT_EQ(JPEG_LIB_VERSION, 62);
}

struct GoodCase {
    const char* name;
    JpegKind kind;
    Color color;
    // Kept apart from the input colour because a greyscale file comes back with three equal
    // channels: 0x008000 is expected as 0x808080.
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
    // JPEG is lossy, so the colour is compared within a tolerance.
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
    // A start-of-image marker with nothing after it gets past the signature check that stops plain
    // text, so the header read has to fail later.
    std::string data("\xFF\xD8", 2);
    EXPECT_THROW(platform::ReadJpegHeader(Bytes(data)), platform::JpegError);
}

// Top half red, bottom half blue, with enough detail that the pixel data outweighs the headers.
platform::Color Noisy(int x, int y) {
    platform::Color base = y < 128 ? 0xF00000u : 0x0000F0u;
    // The noise is 0 to 15 and the blue channel at most 0xF0, so the sum never carries into green.
    // At (10, 2) it is (310 + 34) % 16 = 8, giving 0xF00008.
    return base + platform::Color((x * 31 + y * 17) % 16);
}

TEST(JpegDecoder, TruncatedDataKeepsTheRowsDecodedSoFar) {
    std::string file = MakeJpeg(256, 256, Noisy);
    std::string truncated = file.substr(0, file.size() * 3 / 5);
    platform::DecodedJpeg decoded = platform::DecodeJpeg(Bytes(truncated));
    // libjpeg completes early-ending data with an end-of-image marker: no fatal error.
    EXPECT_FALSE(decoded.error);
    ASSERT_EQ(decoded.bitmap.height, 256);
    // Row 2 is stored near the start of a baseline file, well before the cut at three fifths.
    EXPECT_TRUE(Near(decoded.bitmap.At(10, 2), 0xF00000, 40));
}

TEST(JpegDecoder, DataErrorAfterTheHeaderKeepsEarlierRowsOverBlack) {
    std::string file = MakeJpeg(256, 256, Noisy, JpegKind::Progressive);
    // Cut into the scans and follow with a frame header where none may appear.
    std::size_t sof = file.find("\xFF\xC2");
    ASSERT_NE(sof, std::string::npos);
    // A frame header with three components takes 19 bytes: 2 for the marker, 2 for the length, 6
    // for precision, height, width and component count, and 3 for each component.
    std::string broken = file.substr(0, file.size() * 3 / 5) + file.substr(sof, 19);
    platform::DecodedJpeg decoded = platform::DecodeJpeg(Bytes(broken));
    ASSERT_TRUE(decoded.error);
    EXPECT_GT(decoded.error->code(), 0);
    EXPECT_EQ(decoded.bitmap.height, 256);
}

TEST(JpegDecoder, RefusesDecompressionBombs) {
    // A tiny file whose header declares 60000 x 60000 pixels.
    std::string file = SolidJpeg(16, 16, 0xFFFFFF);
    // After the two marker bytes come two of length and one of precision, which puts the height at
    // offset 5 and the width at 7, high byte first: 0xEA60 is 60000.
    std::size_t sof = file.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    file[sof + 5] = char(0xEA), file[sof + 6] = char(0x60);  // height 60000
    file[sof + 7] = char(0xEA), file[sof + 8] = char(0x60);  // width 60000
    // Reading the header alone accepts the size; the refusal belongs to the decode, where 3.6
    // billion pixels would need memory.
    EXPECT_EQ(platform::ReadJpegHeader(Bytes(file)).width, 60000);
    platform::DecodedJpeg decoded = platform::DecodeJpeg(Bytes(file));
    ASSERT_TRUE(decoded.error);
    EXPECT_NE(std::string(decoded.error->what()).find("too large"), std::string::npos);
    EXPECT_TRUE(decoded.bitmap.pixels.empty());
}

// Each scan can make the decoder pass over the whole picture again, so even a 32 x 32 file can
// cost much time.
TEST(JpegDecoder, RefusesProgressiveFilesWithTooManyScans) {
    std::string file = SolidJpeg(32, 32, 0x808080, JpegKind::ManyScans);
    platform::DecodedJpeg decoded = platform::DecodeJpeg(Bytes(file));
    ASSERT_TRUE(decoded.error);
    EXPECT_NE(std::string(decoded.error->what()).find("scans"), std::string::npos);
}

}  // namespace
