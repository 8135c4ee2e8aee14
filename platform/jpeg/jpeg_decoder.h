#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "pixels/bitmap.h"
#include "pixels/geometry.h"

namespace platform {

// A fatal libjpeg error, with libjpeg's message code (libjpeg 6b numbering).
class JpegError : public std::runtime_error {
  public:
    explicit JpegError(int code);
    JpegError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

struct JpegHeader {
    int width = 0;
    int height = 0;
    bool greyscale = false;
    bool progressive = false;
};

// Decoded bitmaps larger than this are refused before any memory is taken for them.
inline constexpr std::int64_t kMaxJpegPixels = 100'000'000;
// libjpeg's own working memory (progressive coefficient buffers and the like).
inline constexpr long kMaxJpegWorkingMemory = 1024L * 1024 * 1024;
// Progressive files with more scans than this are refused (djpeg's -maxscans does the same).
inline constexpr int kMaxJpegScans = 100;

// Reads the header of a JPEG file held in memory. Throws JpegError.
JpegHeader ReadJpegHeader(std::span<const std::uint8_t> data);

struct DecodedJpeg {
    pixels::Bitmap bitmap;  // rows that were not reached are black
    int rows_decoded = 0;   // rows of libjpeg's output (the picture at its DCT scale) decoded
    std::optional<JpegError> error;  // set when decoding stopped early
    // The data ended before the picture did: the rows after the end are libjpeg's grey.
    bool cut_short = false;
};

// Decodes into 32-bit pixels (greyscale pictures come out grey) of exactly `size`, stretched
// without keeping the aspect: libjpeg scales in the DCT domain to the smallest n/8 that still
// covers the size, and the rows are then area-averaged (shrinking) or interpolated (growing) as
// they come, so the full-size bitmap is never held and fine detail does not shimmer. No size
// decodes at full size. Never throws for bad data: what was decoded before a fatal error is
// returned with the error. A picture over kMaxJpegPixels gives an empty bitmap and an error.
// Data that ends early is completed as libjpeg does, with a fake end-of-image marker. Setting
// *cancel stops the decode within one step of libjpeg, with an error. `reuse` lends its memory
// to the result's bitmap, which is empty (0 x 0) when nothing could be decoded.
DecodedJpeg DecodeJpeg(std::span<const std::uint8_t> data, std::optional<pixels::Size> size = {},
                       const std::atomic<bool>* cancel = nullptr, pixels::Bitmap reuse = {});

}  // namespace platform
