#pragma once

#include "platform/bitmap.h"

namespace toolkit {

// The named colours of windows and their views: a light grey face with white and grey
// bevels, black text.
inline constexpr platform::Color clBtnFace = 0xD4D0C8;
inline constexpr platform::Color clBtnHighlight = 0xFFFFFF;
inline constexpr platform::Color clBtnShadow = 0x808080;
inline constexpr platform::Color clBtnText = 0x000000;
inline constexpr platform::Color clWindowText = 0x000000;
// The desktop colour: a deep navy, readable over a light frame picture from across a room.
inline constexpr platform::Color clBackground = 0x0B2A5B;

}  // namespace toolkit
