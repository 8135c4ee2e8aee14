#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace toolkit {

// The font-free part of a label's layout: which lines a caption has and what each line looks
// like once its prefix characters are taken out.

// A line of a caption as it is drawn: UTF-8 without "&" prefixes and control characters, and
// the byte ranges (start, length) of the characters that the prefixes underline.
struct CaptionLine {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> underlined;
    bool operator==(const CaptionLine&) const = default;
};

// One line of a caption, as bytes: 8-bit text that is not UTF-8 is read as Windows-1251; "&"
// underlines the next character and "&&" shows one "&"; a final lone "&" shows nothing;
// control characters other than tab have no glyph and are left out.
CaptionLine PrepareCaptionLine(std::string_view raw);

// The number of lines of a caption, without building them.
std::uint64_t CaptionLineCount(std::string_view caption);

// The byte range of the first line that starts at or after `from`; `from` is the end of the
// previous line's range, so its line break is stepped over first.
std::pair<std::size_t, std::size_t> NextCaptionLine(std::string_view caption, std::size_t from);

// A size in pixels for the toolkit's 32-bit geometry: what does not fit is cut to the largest.
int ClampToPixels(std::int64_t pixels);

}  // namespace toolkit
