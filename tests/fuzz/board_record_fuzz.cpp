// Feeds arbitrary bytes to the board record's reader, as a disk that lost or damaged part of a
// record could leave them. A record read is one that was written (written again, it reads the
// same); the bytes recorded as a board file are read back the same, and every cut of that
// record, a damaged byte in it or another boot's id is refused, never half used.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/board_record.h"

namespace {

using board::BoardRecord;

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string boot = "0b6e2a55-boot";
    if (const auto read = BoardRecord::Parse(bytes, boot)) {
        Require(BoardRecord::Parse(BoardRecord::Format(boot, *read), boot) == read);
    }

    const BoardRecord::Recalled record{std::string(bytes), platform::Millis(size) * 7919 - 3};
    const std::string text = BoardRecord::Format(boot, record);
    Require(BoardRecord::Parse(text, boot) == record);
    Require(!BoardRecord::Parse(text, boot + "x"));
    for (const std::size_t cut :
         {std::size_t(0), text.size() / 2, text.size() - 1, size % text.size()}) {
        Require(!BoardRecord::Parse(text.substr(0, cut), boot));
    }
    std::string damaged = text;
    damaged[(size * 31) % text.size()] ^= char(1 + size % 255);
    Require(!BoardRecord::Parse(damaged, boot));
    return 0;
}
