// Feeds arbitrary bytes to the text parsers of outside input: line splitting, the integer
// conversion, the call-file line rule, the board caption, the caption layout and the display
// encoding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "announcer/call_announcer.h"
#include "board/board_poller.h"
#include "platform/text_encoding.h"
#include "settings/integer_conversion.h"
#include "toolkit/caption_layout.h"
#include "toolkit/line_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    toolkit::LineBuffer lines;
    lines.SetText(text);
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        settings::TryStrToInt(lines.Line(i));
        announcer::SoundNumber(lines.Line(i));
    }
    const std::string caption = board::BoardText(lines);
    toolkit::CaptionLineCount(caption);
    toolkit::PrepareCaptionLine(text);
    platform::DecodeUtf8(platform::DisplayUtf8(text));
    return 0;
}
