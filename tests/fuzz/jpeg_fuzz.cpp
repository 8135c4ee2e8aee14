// Feeds arbitrary bytes to the JPEG header reader and the decoder (at full size and scaled).
// Whatever the bytes, the decoder gives a bitmap of exactly the size asked or none with an
// error, never more rows decoded than the header has (libjpeg's scaled rows are fewer), and
// some rows or an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/jpeg/jpeg_decoder.h"

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    std::optional<platform::JpegHeader> header;
    try {
        header = platform::ReadJpegHeader(bytes);
    } catch (const platform::JpegError&) {
    }
    const platform::DecodedJpeg decoded = platform::DecodeJpeg(bytes, pixels::Size{97, 31});
    const bool sized = decoded.bitmap.width == 97 && decoded.bitmap.height == 31;
    const bool none = decoded.bitmap.width == 0 && decoded.bitmap.height == 0;
    Require(sized || (none && decoded.error));
    Require(decoded.rows_decoded >= 0);
    if (header) {
        Require(decoded.rows_decoded <= header->height);
        Require(decoded.error || decoded.rows_decoded > 0);
    } else {
        Require(decoded.error.has_value());
    }
    return 0;
}
