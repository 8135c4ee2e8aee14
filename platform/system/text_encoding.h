#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The text to show for 8-bit text from a file: valid UTF-8 stays as it is, anything else is
// read as Windows-1251 (the Cyrillic code page of the queue programs that write our files).
std::string DisplayUtf8(std::string_view bytes);

// The same conversion for text that must name something exactly (a path): none when a byte
// has no character in Windows-1251 (0x98), where DisplayUtf8 shows a replacement.
std::optional<std::string> StrictUtf8(std::string_view bytes);

// The code points of UTF-8 text (invalid sequences are skipped).
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace platform
