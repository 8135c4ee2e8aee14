#pragma once

#include "pixels/bitmap.h"
#include "pixels/geometry.h"

namespace testing_support {

// The slide filter straight from its definition, in floating point: each output pixel the
// area-average of the source pixels it covers where the view is smaller, interpolated between
// the nearest pixel centres where it is larger.
pixels::Bitmap ReferenceResample(const pixels::Bitmap& full, pixels::Size view);

// The largest difference of one channel (red, green or blue) between two bitmaps of one size.
int WorstChannelDifference(const pixels::Bitmap& a, const pixels::Bitmap& b);

}  // namespace testing_support
