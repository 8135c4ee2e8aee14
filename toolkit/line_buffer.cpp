/*
 * Packs lines into one string without their breaks and records the offset where each ends. A line
 * starts where the one before it ends, so text_ and ends_ must change together. For example,
 * "ab\r\nc" is kept as "abc" with ends 2 and 3.
 */
#include "toolkit/line_buffer.h"

#include <limits>
#include <stdexcept>

#include "toolkit/line_splitter.h"

namespace toolkit {

void LineBuffer::SetText(std::string_view text) {
    // A zero byte ends the text.
    text = text.substr(0, text.find('\0'));
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("Text too long for a line buffer");
    }
    // An upper bound, as CR LF counts twice; the extra one is for a last line without a break.
    std::size_t breaks = 0;
    for (char c : text) {
        breaks += c == '\n' || c == '\r';
    }
    std::string joined;
    std::vector<std::uint32_t> ends;
    joined.reserve(text.size());
    ends.reserve(breaks + 1);
    ForEachLine(text, [&](std::size_t begin, std::size_t end) {
        joined.append(text, begin, end - begin);
        ends.push_back(std::uint32_t(joined.size()));
    });
    // Both are built aside and moved in last, so an exception before this leaves the old content.
    text_ = std::move(joined);
    ends_ = std::move(ends);
}

void LineBuffer::LoadFromFile(const std::string& path, platform::ReadLimit limit) {
    SetText(platform::ReadSharedFile(path, limit));
}

std::string LineBuffer::Line(std::size_t index) const {
    if (index >= ends_.size()) {
        return {};
    }
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    const std::size_t length = std::min<std::size_t>(ends_[index] - begin, kMaxLineRead);
    return text_.substr(begin, length);
}

void LineBuffer::Add(std::string_view line) {
    if (text_.size() + line.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("Text too long for a line buffer");
    }
    // Not split: a line break inside the argument stays part of this one line.
    text_.append(line);
    ends_.push_back(std::uint32_t(text_.size()));
}

void LineBuffer::Clear() {
    // Gives the memory back: a huge board file should not stay resident after it was shown.
    std::string().swap(text_);
    std::vector<std::uint32_t>().swap(ends_);
}

}  // namespace toolkit
