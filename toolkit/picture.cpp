#include "toolkit/picture.h"

#include <strings.h>
#include <map>
#include <stdexcept>

#include "platform/files.h"
#include "platform/open_file.h"

namespace toolkit {
namespace {

std::string ExtensionOf(const std::string& path) {
    std::size_t name_start = path.find_last_of("/\\");
    name_start = name_start == std::string::npos ? 0 : name_start + 1;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < name_start) {
        return {};
    }
    return path.substr(dot + 1);
}

}  // namespace

std::optional<std::string> PictureFormats::Find(const std::string& extension) {
    static const std::map<std::string, std::string> kRegistered = {
        {"jpg", "JPEG Image File"},
        {"jpeg", "JPEG Image File"},
    };
    for (const auto& [known, description] : kRegistered) {
        if (strcasecmp(known.c_str(), extension.c_str()) == 0) {
            return description;
        }
    }
    return std::nullopt;
}

std::unique_ptr<Picture> Picture::LoadFromFile(const std::string& path) {
    const std::string extension = ExtensionOf(path);
    if (!PictureFormats::Find(extension)) {
        throw std::runtime_error("Unknown picture file extension (." + extension + ")");
    }
    std::vector<std::uint8_t> bytes;
    try {
        platform::OpenFile file(path, platform::kPictureLimit, platform::WriterCheck::Lease);
        file.ReadAll(bytes);
        if (!file.StillUndisturbed()) {
            throw platform::FileInUse();
        }
    } catch (const platform::FileError& error) {
        throw std::runtime_error("Cannot open file \"" + platform::AbsolutePath(path) + "\". " +
                                 error.what());
    }
    if (!bytes.empty()) {
        platform::ReadJpegHeader(bytes);  // throws "JPEG error #%d"
    }
    return std::unique_ptr<Picture>(new Picture(std::move(bytes)));
}

std::optional<std::string> Picture::Decode(platform::Size size) {
    if (decoded_ && (failed_ || (bitmap_.width == size.width && bitmap_.height == size.height))) {
        // A picture that failed is not decoded again; its rows stay as they came.
        return std::nullopt;
    }
    const bool first = !decoded_;
    decoded_ = true;
    platform::DecodedJpeg result = platform::DecodeJpeg(bytes_, size);
    bitmap_ = std::move(result.bitmap);
    has_rows_ = result.rows_decoded > 0 && bitmap_.width > 0 && bitmap_.height > 0;
    if (result.error) {
        failed_ = true;
        if (first) {
            return std::string(result.error->what());
        }
    }
    return std::nullopt;
}

const platform::Bitmap* Picture::Pixels() const {
    return has_rows_ ? &bitmap_ : nullptr;
}

}  // namespace toolkit
