/*
 * Keeps decoded bitmaps in a list and finds them by walking it. bytes_ must equal the sum of
 * BytesOf() over the entries, so whatever adds or removes an entry adjusts it too. Bitmaps are
 * moved in and out, so one that is taken is no longer held here.
 */
#include "toolkit/picture_cache.h"

#include <cstdint>

namespace toolkit {

// Counts the capacity, which is the memory held, even where the picture uses less of it.
std::size_t PictureCache::BytesOf(const pixels::Bitmap& pixels) {
    return pixels.pixels.capacity() * sizeof(std::uint32_t);
}

std::list<PictureCache::Entry>::iterator PictureCache::Erase(std::list<Entry>::iterator entry) {
    bytes_ -= BytesOf(entry->pixels);
    return entries_.erase(entry);
}

std::optional<pixels::Bitmap> PictureCache::Take(const platform::FileIdentity& identity,
                                                 pixels::Size size) {
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->Reusable().ReusableFor(identity, size)) {
            pixels::Bitmap pixels = std::move(entry->pixels);
            // Measured on the moved-out bitmap: Erase() would measure the emptied entry and leave
            // bytes_ too high.
            bytes_ -= BytesOf(pixels);
            entries_.erase(entry);
            return pixels;
        }
    }
    return std::nullopt;
}

std::optional<ReusablePixels> PictureCache::StoredVersion(const std::string& path,
                                                          pixels::Size size) const {
    for (const Entry& entry : entries_) {
        if (entry.path == path && entry.Reusable().size == size) {
            return entry.Reusable();
        }
    }
    return std::nullopt;
}

void PictureCache::SetBudget(std::size_t budget_bytes) {
    budget_ = budget_bytes;
    // With three entries of 8 MB and a budget of 10 MB, the front two go.
    while (bytes_ > budget_) {
        Erase(entries_.begin());
    }
}

void PictureCache::Store(const std::string& path, const platform::FileIdentity& identity,
                         pixels::Bitmap pixels) {
    // Done before the budget check, so the path's old version goes even when the new one does not
    // fit.
    Forget(path);
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        const bool other_size =
            entry->pixels.width != pixels.width || entry->pixels.height != pixels.height;
        entry = other_size ? Erase(entry) : std::next(entry);
    }
    if (bytes_ + BytesOf(pixels) > budget_) {
        return;
    }
    // Counted before the move, which empties the bitmap.
    bytes_ += BytesOf(pixels);
    entries_.push_front({path, identity, std::move(pixels)});
}

void PictureCache::Forget(const std::string& path) {
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->path == path) {
            Erase(entry);
            return;
        }
    }
}

}  // namespace toolkit
