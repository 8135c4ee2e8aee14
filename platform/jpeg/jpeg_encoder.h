#pragma once

#include <cstdint>
#include <vector>

#include "pixels/bitmap.h"

namespace platform {

// The bitmap as a baseline JPEG file of the given quality (1 to 100). Throws
// std::runtime_error when libjpeg fails (it does not for a bitmap with pixels).
std::vector<std::uint8_t> EncodeJpeg(const pixels::Bitmap& bitmap, int quality);

}  // namespace platform
