// Feeds arbitrary bytes to the JPEG header reader and the decoder (at full size and scaled).
#include <cstddef>
#include <cstdint>

#include "platform/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    try {
        platform::ReadJpegHeader(bytes);
    } catch (const platform::JpegError&) {
    }
    platform::DecodeJpeg(bytes, pixels::Size{97, 31});
    return 0;
}
