#pragma once

#include <string>
#include <string_view>

namespace platform {

// A checksum of the bytes (64-bit FNV-1a) as 16 lower-case hexadecimal digits: the records of
// our own carry it, so that a record damaged on the disk is refused instead of used.
inline constexpr std::size_t kChecksumDigits = 16;
std::string ChecksumText(std::string_view bytes);

}  // namespace platform
