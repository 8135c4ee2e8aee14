/*
 * Finds line ranges in a raw caption and turns a single line into drawable text; NextCaptionLine's
 * ranges index the raw bytes, those in CaptionLine the cleaned text.
 */
#include "toolkit/caption_layout.h"

#include <algorithm>
#include <limits>

#include "platform/system/text_encoding.h"
#include "toolkit/line_splitter.h"

namespace toolkit {
namespace {

std::size_t Utf8Length(const std::string& text, std::size_t at) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A character cut off at the end of the text yields only the bytes that are there.
    return std::min(length, text.size() - at);
}

}  // namespace

CaptionLine PrepareCaptionLine(std::string_view raw) {
    std::string shown = platform::DisplayUtf8(raw);
    std::erase_if(shown, [](char c) { return (unsigned char)c < 0x20 && c != '\t'; });
    CaptionLine result;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != '&') {
            result.text.push_back(shown[i]);
            continue;
        }
        if (i + 1 >= shown.size()) {
            break;
        }
        if (shown[i + 1] == '&') {
            result.text.push_back('&');
            ++i;
            continue;
        }
        std::size_t length = Utf8Length(shown, i + 1);
        // Recorded before the append, so the start is the character's place in the cleaned text:
        // "a&bc" gives "abc" with the range (1, 1).
        result.underlined.emplace_back(result.text.size(), length);
        result.text.append(shown, i + 1, length);
        i += length;
    }
    return result;
}

std::uint64_t CaptionLineCount(std::string_view caption) {
    std::uint64_t count = 0;
    ForEachLine(caption, [&](std::size_t, std::size_t) { ++count; });
    // An empty caption still counts as one line.
    return std::max<std::uint64_t>(count, 1);
}

// For "a\r\nb", passing 1 steps over both break bytes and returns {3, 4}. At the caption's end the
// result is an empty range, not an end signal, so callers need their own stop.
std::pair<std::size_t, std::size_t> NextCaptionLine(std::string_view caption, std::size_t from) {
    if (from < caption.size() && caption[from] == '\r') {
        ++from;
        if (from < caption.size() && caption[from] == '\n') {
            ++from;
        }
    } else if (from < caption.size() && caption[from] == '\n') {
        ++from;
    }
    std::size_t end = caption.find_first_of("\r\n", from);
    return {from, end == std::string_view::npos ? caption.size() : end};
}

// Negative sizes become 0.
int ClampToPixels(std::int64_t pixels) {
    return int(std::clamp<std::int64_t>(pixels, 0, std::numeric_limits<int>::max()));
}

}  // namespace toolkit
