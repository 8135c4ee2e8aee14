#pragma once

#include "platform/bitmap.h"
#include "platform/geometry.h"

namespace testing_support {

// The slide filter straight from its definition, in floating point: each output pixel the
// area-average of the source pixels it covers where the view is smaller, interpolated between
// the nearest pixel centres where it is larger.
platform::Bitmap ReferenceResample(const platform::Bitmap& full, platform::Size view);

// The largest difference of one channel (red, green or blue) between two bitmaps of one size.
int WorstChannelDifference(const platform::Bitmap& a, const platform::Bitmap& b);

}  // namespace testing_support
