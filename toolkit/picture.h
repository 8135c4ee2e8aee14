#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/geometry.h"
#include "platform/jpeg_decoder.h"

namespace toolkit {

// Picture types by file extension. "jpg" and "jpeg" are registered from the start.
class PictureFormats {
  public:
    // The description of the type registered for the extension (no dot, any case), or none.
    static std::optional<std::string> Find(const std::string& extension);
};

// A JPEG picture loaded from a file: its bytes and header at once, its pixels decoded at the
// first drawing and kept for later ones. The pixels are kept at the size they are drawn at,
// which is what stretching the full picture gives, for a fraction of the memory and time.
class Picture {
  public:
    // Loads the file at `path` (a path of this system: "\" is no separator here) and reads
    // its header. Throws std::runtime_error with the loader's text:
    // "Unknown picture file extension (.%s)", "Cannot open file "%s". %s" or "JPEG error #%d".
    static std::unique_ptr<Picture> LoadFromFile(const std::string& path);

    // Decodes for drawing at `size`, unless the pixels are at that size already. Returns the
    // decoder's error message on the first decoding only, when it failed (the rows decoded
    // before the error are kept).
    std::optional<std::string> Decode(platform::Size size);
    // The decoded pixels; null before Decode() or when nothing could be decoded.
    const platform::Bitmap* Pixels() const;

  private:
    explicit Picture(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::vector<std::uint8_t> bytes_;
    bool decoded_ = false;
    bool failed_ = false;
    bool has_rows_ = false;
    platform::Bitmap bitmap_;
};

}  // namespace toolkit
