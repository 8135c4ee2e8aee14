#pragma once

#include <string>

#include "board/display_modes.h"
#include "platform/dropped_file.h"

namespace board {

inline constexpr const char* kBoardFileName = "vivod.txt";

// The caption of the board label for the lines of a board file: the lines in reverse order,
// each followed by a carriage return. Linear in the size of the text.
std::string BoardCaption(const toolkit::LineBuffer& lines);

// Reads the board file and switches the mode: a first line "@" means slide mode, anything
// else text mode showing all the lines, the last on top. The labels are emptied first; every
// error after that is dropped and the file, if still there, is tried again at the next poll.
void ShowBoardFile(DisplayParts& parts, platform::DroppedFile& board_file);

// The poll of the board file, every 200 ms: one existence test, and the read when it is there.
// Lets no error escape.
void Timer2Timer(DisplayParts& parts, platform::DroppedFile& board_file);

// The end of text mode, 120 s after it began. No guard: errors go to the error report.
void Timer4Timer(DisplayParts& parts);

}  // namespace board
