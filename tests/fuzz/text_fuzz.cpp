// Feeds arbitrary bytes to the text parsers of outside input: line splitting, the integer
// conversion, the call-file line rule, the board caption, the caption layout and the display
// encoding. What is shown is always valid UTF-8, valid UTF-8 is shown as it is, and a path's
// strict conversion, where there is one, is the text shown.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "announcer/call_announcer.h"
#include "board/board_poller.h"
#include "platform/system/text_encoding.h"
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
    const std::string shown = platform::DisplayUtf8(text);
    platform::DecodeUtf8(shown);
    if (!platform::IsValidUtf8(shown) || (platform::IsValidUtf8(text) && shown != text)) {
        std::abort();
    }
    if (const std::optional<std::string> strict = platform::StrictUtf8(text)) {
        if (*strict != shown) {
            std::abort();
        }
    }
    return 0;
}
