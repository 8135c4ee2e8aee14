#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// The lines of a text: CR LF, a lone CR and a lone LF each end a line; the empty line after a
// final line break is not counted.
std::vector<std::string> SplitLines(std::string_view text);

// A list of 8-bit text lines, as the hidden multi-line text controls hold them.
class LineBuffer {
  public:
    // The longest text that reading one line gives.
    static constexpr std::size_t kMaxLineRead = 4096;

    // Replaces the content with the text: taken byte for byte up to the first zero byte;
    // CR LF, a lone CR and a lone LF each end a line; the empty line after a final line break
    // is not counted.
    void SetText(std::string_view text);
    // Loads a whole file, refused while another program has it open for writing; throws
    // platform::FileError (the content is unchanged then).
    void LoadFromFile(const std::string& path);

    std::size_t Count() const { return lines_.size(); }
    // Line i from 0, at most its first kMaxLineRead characters; a line that does not exist
    // reads as empty.
    std::string Line(std::size_t index) const;
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
};

}  // namespace toolkit
