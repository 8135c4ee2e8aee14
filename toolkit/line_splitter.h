#pragma once

#include <cstddef>
#include <string_view>

namespace toolkit {

// The one rule by which text falls into lines, shared by the line buffers, the labels and the
// message box: CR LF, a lone CR and a lone LF each end a line (so LF CR ends two), and the
// empty line after a final line break is not counted. Calls line(begin, end) with the byte
// range of each line, in order. Where they differ, they differ by rule: an empty text gives a
// line buffer no line, while a label or a box with no text still has one empty line, as it
// keeps the height of one.
template <typename LineFunction>
void ForEachLine(std::string_view text, LineFunction&& line) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            continue;
        }
        line(start, i);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size()) {
        line(start, text.size());
    }
}

}  // namespace toolkit
