#include "toolkit/line_buffer.h"

#include "platform/files.h"

namespace toolkit {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            continue;
        }
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

void LineBuffer::SetText(std::string_view text) {
    // A zero byte ends the text.
    lines_ = SplitLines(text.substr(0, text.find('\0')));
}

void LineBuffer::LoadFromFile(const std::string& path) {
    SetText(platform::ReadSharedFile(path));
}

std::string LineBuffer::Line(std::size_t index) const {
    if (index >= lines_.size()) {
        return {};
    }
    return lines_[index].substr(0, kMaxLineRead);
}

}  // namespace toolkit
