#pragma once

#include "pixels/bitmap.h"

namespace toolkit {

// The named colours of windows and their views: a light grey face with white and grey
// bevels, black text.
inline constexpr pixels::Color clBtnFace = 0xD4D0C8;
inline constexpr pixels::Color clBtnHighlight = 0xFFFFFF;
inline constexpr pixels::Color clBtnShadow = 0x808080;
inline constexpr pixels::Color clBtnText = 0x000000;
inline constexpr pixels::Color clWindowText = 0x000000;
// The desktop colour: a deep navy, readable over a light frame picture from across a room.
inline constexpr pixels::Color clBackground = 0x0B2A5B;

}  // namespace toolkit
