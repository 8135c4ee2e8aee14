#pragma once

#include <string>

#include "board/display_modes.h"
#include "platform/clock.h"
#include "platform/dropped_file.h"
#include "toolkit/line_buffer.h"
#include "toolkit/memo.h"

namespace board {

inline constexpr const char* kBoardFileName = "vivod.txt";

// The caption of the board label for the lines of a board file: the lines in reverse order,
// each followed by a carriage return. Linear in the size of the text.
std::string BoardCaption(const toolkit::LineBuffer& lines);

// Polls for the board file and switches the display mode by what it says. Owns the board file
// and its line buffer Memo3; works on the display parts it is given.
class BoardPoller {
  public:
    // The clock times the quiet-file rule of the board file.
    BoardPoller(DisplayParts& parts, toolkit::Memo& memo3, const platform::Clock& clock);

    // The poll of the board file, every 200 ms: one existence test, and ShowBoardFile when the
    // file is there. Lets no error escape.
    void Timer2Timer();

    // Reads the board file and switches the mode: a first line "@" means slide mode, anything
    // else text mode showing all the lines, the last on top. The labels are emptied first;
    // every error after that is dropped and the file, if still there, is tried again at the
    // next poll.
    void ShowBoardFile();

    // The end of text mode, 120 s after it began: slide mode. A board file that could not be
    // deleted (a read-only share) is taken again at the next poll, so its text comes back
    // until it is removed or changes. No guard: errors go to the error report.
    void ReturnToSlides();

    // What became of the board files so far.
    const platform::DroppedFile::Tally& RequestCounts() const { return board_file_.Counts(); }

  private:
    DisplayParts& parts_;
    toolkit::Memo& memo3_;
    platform::DroppedFile board_file_;
};

}  // namespace board
