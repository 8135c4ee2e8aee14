#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>

#include "pixels/bitmap.h"
#include "pixels/geometry.h"
#include "platform/system/open_file.h"
#include "toolkit/reusable_pixels.h"

namespace toolkit {

// Decoded pictures that are not on screen, stored so that a file shown again unchanged costs no
// reading and no decoding. An entry is the pixels of one version of one file (its full
// identity) at one size; a path has one version only. Within a budget of bytes, what is
// stored stays and a newcomer that does not fit is not stored: slides come round in a fixed order,
// and evicting the least recently stored would evict, every time, the very slide that comes next
// (a rotation one slide longer than the budget would find nothing). Pixels at another size
// than a newcomer's (made for a screen that is gone) go first. Used by the UI thread only.
class PictureCache {
  public:
    explicit PictureCache(std::size_t budget_bytes) : budget_(budget_bytes) {}

    // A new budget; what is stored beyond it goes, the most recently stored first.
    void SetBudget(std::size_t budget_bytes);
    std::size_t Budget() const { return budget_; }

    // Takes out the pixels of that version of a file at that size, if stored.
    std::optional<pixels::Bitmap> Take(const platform::FileIdentity& identity, pixels::Size size);
    // The pixels of the file at `path` stored at that size, if any.
    std::optional<ReusablePixels> StoredVersion(const std::string& path, pixels::Size size) const;
    // Stores the pixels of that version of the file at `path`; any other version of the path
    // goes, and so do pixels of another size. Pixels that do not fit in what is left of the
    // budget are not stored.
    void Store(const std::string& path, const platform::FileIdentity& identity,
               pixels::Bitmap pixels);
    // Drops what is stored for the path (the file is gone or cannot be read).
    void Forget(const std::string& path);

    std::size_t Bytes() const { return bytes_; }
    std::size_t Count() const { return entries_.size(); }

  private:
    struct Entry {
        std::string path;
        platform::FileIdentity identity;
        pixels::Bitmap pixels;
        ReusablePixels Reusable() const { return {identity, {pixels.width, pixels.height}}; }
    };
    static std::size_t BytesOf(const pixels::Bitmap& pixels);
    std::list<Entry>::iterator Erase(std::list<Entry>::iterator entry);

    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;  // the most recently stored first
};

}  // namespace toolkit
