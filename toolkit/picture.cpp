/*
 * Loads a JPEG file by the cheapest route that still matches the file as it is now, and decodes it
 * for drawing. LoadFromFile() opens the file first and compares its identity with the picture on
 * screen, then the cache, then the worker's result; the bytes are read only when none of them
 * matches. The picture it returns is either decoded already and without bytes, or holds bytes that
 * the first Decode() turns into pixels. Pixels() and Reusable() answer from the flags set on the
 * way.
 */
#include "toolkit/picture.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "platform/system/files.h"
#include "platform/system/open_file.h"

namespace toolkit {
namespace {

// The last dot counts only inside the last path component: "/a.b/c" has its dot at 2 but its name
// starts at 5, so the result is empty, while "x.tar.jpg" gives "jpg".
std::string ExtensionOf(const std::string& path) {
    std::size_t name_start = path.find_last_of("/\\");
    name_start = name_start == std::string::npos ? 0 : name_start + 1;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < name_start) {
        return {};
    }
    return path.substr(dot + 1);
}

// Letter case ignored for A to Z only, whatever the locale.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

std::string CannotOpenText(const std::string& path, const platform::FileError& error) {
    return "Cannot open file \"" + platform::AbsolutePath(path) + "\". " + error.what();
}

}  // namespace

std::optional<std::string> PictureFormats::Find(const std::string& extension) {
    static const std::map<std::string, std::string> kRegistered = {
        {"jpg", "JPEG Image File"},
        {"jpeg", "JPEG Image File"},
    };
    // Walked rather than looked up, since the map's own comparison would miss "JPG". An empty
    // extension matches nothing, so a file without one is refused.
    for (const auto& [known, description] : kRegistered) {
        if (SameIgnoringCase(known, extension)) {
            return description;
        }
    }
    return std::nullopt;
}

std::vector<ReusablePixels> PixelSources::Known(const std::string& path, pixels::Size size) const {
    std::vector<ReusablePixels> known;
    if (on_screen != nullptr) {
        // Only the size is compared, not the path: the worker checks the identity against the file
        // it opens, so an entry for another file merely fails to match there.
        if (const auto shown = on_screen->Reusable(); shown && shown->size == size) {
            known.push_back(*shown);
        }
    }
    if (cache != nullptr) {
        if (const auto kept = cache->StoredVersion(path, size)) {
            known.push_back(*kept);
        }
    }
    return known;
}

std::unique_ptr<Picture> Picture::LoadFromFile(const std::string& path, pixels::Size size,
                                               PixelSources sources) {
    const std::string extension = ExtensionOf(path);
    if (!PictureFormats::Find(extension)) {
        throw std::runtime_error("Unknown picture file extension (." + extension + ")");
    }
    std::unique_ptr<Picture> picture(new Picture());
    picture->path_ = path;
    try {
        // Opened at its turn whatever was prepared or kept: the file decides what is shown.
        platform::OpenFile file(path, kPictureLimit, platform::WriterCheck::Lease);
        picture->identity_ = file.Identity();
        const platform::FileIdentity& now = picture->identity_;
        // Thrown before the worker is asked, so this failure leaves a prepared picture with the
        // worker for a later attempt.
        if (!file.Leased() && sources.quiet != nullptr && !sources.quiet->Settled(path, now)) {
            throw platform::FileInUse();
        }
        std::optional<PreparedPicture> prepared;
        if (sources.worker != nullptr) {
            prepared = sources.worker->Take(path, size);  // taken whatever comes of it
        }
        if (sources.on_screen != nullptr) {
            if (const auto shown = sources.on_screen->Reusable();
                shown && shown->ReusableFor(now, size)) {
                return nullptr;  // identical file, identical pixels: the picture stays
            }
        }
        if (sources.cache != nullptr) {
            if (std::optional<pixels::Bitmap> kept = sources.cache->Take(now, size)) {
                picture->decoded_ = true;
                picture->has_rows_ = true;
                picture->bitmap_ = std::move(*kept);
                return picture;
            }
        }
        // An "unchanged" result carries no pixels, and one made from another version of the file
        // does not match; both fall through to the read below.
        if (prepared && !prepared->unchanged &&
            ReusablePixels{prepared->identity, prepared->size}.ReusableFor(now, size)) {
            if (prepared->header_error) {
                throw *prepared->header_error;
            }
            // A new object replaces the one begun above, so the path has to be set again.
            std::unique_ptr<Picture> made = FromPrepared(std::move(*prepared));
            made->path_ = path;
            return made;
        }
        file.ReadAll(picture->bytes_);
        if (!file.StillUndisturbed()) {
            throw platform::FileInUse();
        }
    } catch (const platform::FileInUse& error) {
        // Caught ahead of FileError, whose handler would take this error too and lose the type
        // that tells a busy file from an unreadable one.
        throw PictureStillBeingWritten(CannotOpenText(path, error));
    } catch (const platform::FileError& error) {
        throw std::runtime_error(CannotOpenText(path, error));
    }
    // An empty file skips the header check and still yields a picture; its first Decode() hands
    // the empty bytes to the decoder.
    if (!picture->bytes_.empty()) {
        platform::ReadJpegHeader(picture->bytes_);  // throws "JPEG error #%d"
    }
    return picture;
}

std::unique_ptr<Picture> Picture::FromPrepared(PreparedPicture prepared) {
    std::unique_ptr<Picture> picture(new Picture());
    picture->identity_ = prepared.identity;
    picture->decoded_ = true;
    picture->has_rows_ = prepared.has_rows;
    picture->cut_short_ = prepared.cut_short;
    // Outlives pending_error_, which is cleared once reported, so the picture never counts as
    // whole afterwards.
    picture->failed_ = prepared.decode_error.has_value();
    picture->pending_error_ = std::move(prepared.decode_error);
    picture->bitmap_ = std::move(prepared.bitmap);
    return picture;
}

std::optional<ReusablePixels> Picture::Reusable() const {
    if (!WholeWithPixels()) {
        return std::nullopt;
    }
    return ReusablePixels{identity_, {bitmap_.width, bitmap_.height}};
}

pixels::Bitmap Picture::ReleasePixels() {
    // From here Pixels() is null and Reusable() is empty, so the moved-from bitmap is not handed
    // out.
    has_rows_ = false;
    return std::move(bitmap_);
}

std::optional<std::string> Picture::Decode(pixels::Size size) {
    if (pending_error_) {
        // Decoded ahead: its error is reported at its first drawing, as a decode here would.
        std::optional<std::string> error = std::move(pending_error_);
        // A moved-from optional still holds a value; without the reset, every later call would
        // report an error again.
        pending_error_.reset();
        return error;
    }
    if (decoded_ && (failed_ || bytes_.empty() ||
                     (bitmap_.width == size.width && bitmap_.height == size.height))) {
        // A picture that failed is not decoded again; its rows stay as they came. One decoded
        // ahead has no bytes to decode again from: a change of size stretches its pixels.
        return std::nullopt;
    }
    // Read before the flag changes. A later decode at a new size that fails sets failed_ but
    // returns no message.
    const bool first = !decoded_;
    decoded_ = true;
    platform::DecodedJpeg result = platform::DecodeJpeg(bytes_, size);
    bitmap_ = std::move(result.bitmap);
    // Independent of the error: a decode that fails after 300 of 600 rows still has pixels to
    // draw, though the picture is not reusable.
    has_rows_ = result.rows_decoded > 0 && bitmap_.width > 0 && bitmap_.height > 0;
    cut_short_ = result.cut_short;
    if (result.error) {
        failed_ = true;
        if (first) {
            return std::string(result.error->what());
        }
    }
    return std::nullopt;
}

const pixels::Bitmap* Picture::Pixels() const {
    return has_rows_ ? &bitmap_ : nullptr;
}

}  // namespace toolkit
