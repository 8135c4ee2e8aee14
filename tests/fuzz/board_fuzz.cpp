// Feeds arbitrary bytes to the board file's parser, as a queue program could write them. The
// text is whole lines each ended by a carriage return, none longer than a line buffer reads,
// and a file of those lines in the original order gives the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_poller.h"
#include "toolkit/line_buffer.h"

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const board::BoardRequest request =
        board::ParseBoardFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (request.back_to_slides) {
        Require(request.text.empty());
        return 0;
    }
    Require(request.text.find('\n') == std::string::npos);
    Require(request.text.find('\0') == std::string::npos);
    Require(request.text.empty() || request.text.back() == '\r');
    // The lines as shown, top first: the file's lines from the last.
    std::vector<std::string_view> shown;
    std::string_view rest = request.text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\r');
        shown.push_back(rest.substr(0, end));
        Require(shown.back().size() <= toolkit::LineBuffer::kMaxLineRead);
        rest.remove_prefix(end + 1);
    }
    if (!shown.empty() && shown.back() == board::kBackToSlidesLine) {
        return 0;  // its first line would ask for the slides
    }
    std::string file;
    for (auto line = shown.rbegin(); line != shown.rend(); ++line) {
        file.append(*line).append("\r\n");
    }
    Require(board::ParseBoardFile(file).text == request.text);
    return 0;
}
