#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pixels/bitmap.h"

namespace testing_support {

// Colour files are 4:2:0 (libjpeg's default) unless "444": full chroma, as design tools often
// export slides.
enum class JpegKind { Baseline, Greyscale, Progressive, ManyScans, Baseline444, Progressive444 };

// A JPEG file in memory, made with libjpeg's compressor. ManyScans is a valid progressive
// file with one scan for each coefficient of each component (over 180 scans).
std::string MakeJpeg(int width, int height, const std::function<pixels::Color(int, int)>& pixel,
                     JpegKind kind = JpegKind::Baseline, int quality = 95);

inline std::string SolidJpeg(int width, int height, pixels::Color color,
                             JpegKind kind = JpegKind::Baseline) {
    return MakeJpeg(
        width, height, [color](int, int) { return color; }, kind);
}

// True when the colours differ by at most `tolerance` in each channel (JPEG is lossy).
bool Near(pixels::Color a, pixels::Color b, int tolerance = 24);

}  // namespace testing_support
