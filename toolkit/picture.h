#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pixels/bitmap.h"
#include "pixels/geometry.h"
#include "platform/jpeg/jpeg_decoder.h"
#include "platform/system/open_file.h"
#include "toolkit/picture_cache.h"
#include "toolkit/picture_quiet_rule.h"
#include "toolkit/picture_worker.h"
#include "toolkit/reusable_pixels.h"

namespace toolkit {

// Picture types by file extension. "jpg" and "jpeg" are registered from the start.
class PictureFormats {
  public:
    // The description of the type registered for the extension (no dot, any case), or none.
    static std::optional<std::string> Find(const std::string& extension);
};

class Picture;

// The picture's file is still being written: a writer holds it open (a lease says so), or,
// where no lease can tell, it changed during the read or has not settled yet. The text is that
// of a file open for writing: "Cannot open file "%s". The file is open for writing by another
// program".
class PictureStillBeingWritten : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where the pixels of a file may come from instead of a read and a decode: the picture on
// screen (which then simply stays), the cache, the worker. All of them follow ReusablePixels.
struct PixelSources {
    const Picture* on_screen = nullptr;
    PictureCache* cache = nullptr;
    PictureWorker* worker = nullptr;
    // Where no lease vouches for the file, it must have settled (PictureQuietRule); without a
    // rule, the file is compared before and after its read only.
    PictureQuietRule* quiet = nullptr;

    // The pixels of the file at `path` at `size` had already, on screen or kept: preparing
    // them again would be wasted, so the worker is asked to skip them.
    std::vector<ReusablePixels> Known(const std::string& path, pixels::Size size) const;
};

// A JPEG picture loaded from a file: its bytes and header at once, its pixels decoded at the
// first drawing and kept for later ones. The pixels are kept at the size they are drawn at,
// which is what stretching the full picture gives, for a fraction of the memory and time.
class Picture {
  public:
    // Loads the file at `path` (a path of this system: "\" is no separator here) and reads
    // its header. Throws std::runtime_error with the loader's text: "Unknown picture file
    // extension (.%s)", "Cannot open file "%s". %s" (PictureStillBeingWritten for a file
    // still being written) or "JPEG error #%d" (a platform::JpegError). The file is always
    // opened, and the file decides: returns null when it is the one on screen, untouched (the
    // picture on screen stays); otherwise takes the pixels the cache keeps or the worker made
    // for it at `size`, and only without either reads it (to decode at the first drawing).
    static std::unique_ptr<Picture> LoadFromFile(const std::string& path, pixels::Size size = {},
                                                 PixelSources sources = {});

    // Decodes for drawing at `size`, unless the pixels are at that size already. Returns the
    // decoder's error message on the first decoding only, when it failed (the rows decoded
    // before the error are kept).
    std::optional<std::string> Decode(pixels::Size size);
    // The decoded pixels; null before Decode() or when nothing could be decoded.
    const pixels::Bitmap* Pixels() const;
    // The file the picture came from, as it was when it was read, and its path.
    const platform::FileIdentity& Identity() const { return identity_; }
    const std::string& Path() const { return path_; }
    // True when the picture was decoded without an error.
    bool Whole() const { return decoded_ && !failed_; }
    // Decoded, but its data ended before the picture did (a copy cut off): libjpeg completed
    // it, the rows after the end grey.
    bool CutShort() const { return cut_short_; }
    // Whole and holding its pixels: drawn, it covers its view; off screen, it is worth keeping.
    bool WholeWithPixels() const { return Whole() && has_rows_; }
    // The pixels this picture shows, and the file and size they were made for; none while
    // the picture is not whole with its pixels.
    std::optional<ReusablePixels> Reusable() const;
    // Gives the pixels away (to be reused); the picture is empty afterwards.
    pixels::Bitmap ReleasePixels();

  private:
    Picture() = default;
    static std::unique_ptr<Picture> FromPrepared(PreparedPicture prepared);

    std::vector<std::uint8_t> bytes_;
    std::string path_;
    platform::FileIdentity identity_;
    bool decoded_ = false;
    bool failed_ = false;
    bool has_rows_ = false;
    bool cut_short_ = false;
    std::optional<std::string> pending_error_;  // reported at the first drawing
    pixels::Bitmap bitmap_;
};

}  // namespace toolkit
