// Feeds arbitrary bytes to the board file's parser, as a queue program could write them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "board/board_poller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    board::ParseBoardFile(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
