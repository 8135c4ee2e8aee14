#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/files.h"

namespace toolkit {

// A list of 8-bit text lines, as the parsers of request and settings files read them. The
// lines are kept one after another in one string with a 32-bit end each, so a board file of
// ten million short lines costs little more than its own size.
class LineBuffer {
  public:
    // The longest text that reading one line gives.
    static constexpr std::size_t kMaxLineRead = 4096;

    // Replaces the content with the text: taken byte for byte up to the first zero byte, split
    // by ForEachLine. Throws std::length_error for a text of 4 GiB or more.
    void SetText(std::string_view text);
    // Loads a whole file of at most limit.max_bytes, refused while another program has it open
    // for writing; throws platform::FileError (the content is unchanged then).
    void LoadFromFile(const std::string& path, platform::ReadLimit limit);

    std::size_t Count() const { return ends_.size(); }
    // Line i from 0, at most its first kMaxLineRead characters; a line that does not exist
    // reads as empty.
    std::string Line(std::size_t index) const;
    void Add(std::string_view line);
    void Clear();

  private:
    std::string text_;
    std::vector<std::uint32_t> ends_;
};

}  // namespace toolkit
