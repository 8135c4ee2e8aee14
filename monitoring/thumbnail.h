#pragma once

#include "pixels/bitmap.h"

namespace monitoring {

// The frame made `width` pixels wide (and as high as keeps its shape, at least 1), each pixel
// the average of the frame's pixels it covers. A frame no wider than `width` is copied as it
// is; an empty frame gives an empty bitmap.
pixels::Bitmap Thumbnail(const pixels::PixelView& frame, int width);

}  // namespace monitoring
