#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "board/board_record.h"
#include "board/display_mode.h"
#include "platform/requests/dropped_file.h"
#include "platform/system/clock.h"
#include "toolkit/line_buffer.h"

namespace board {

inline constexpr const char* kBoardFileName = "vivod.txt";
inline constexpr platform::ReadLimit kBoardFileLimit{64 * platform::kMebibyte, "a board file"};
// The first line of a board file that asks for the slides back.
inline constexpr std::string_view kBackToSlidesLine = "@";

// What a board file asks for: the slides back, or text mode with this text.
struct BoardRequest {
    bool back_to_slides = false;
    std::string text;
};

// A board file's text as a request: a first line "@" asks for the slides; anything else,
// an empty file included, is text made of all the lines in reverse order, each followed by a
// carriage return, so the last line of the file is on top. Lines fall as in a line buffer.
BoardRequest ParseBoardFile(std::string_view file);

// The text of the board for its lines: the lines in reverse order, each followed by a
// carriage return. Linear in the size of the text.
std::string BoardText(const toolkit::LineBuffer& lines);

// Polls for the board file and switches the display mode by what it says.
class BoardPoller {
  public:
    // The clock times the quiet-file rule of the board file and the board text's time. With
    // `on_change`, the board file's folder is watched, and `on_change` is called (from the watch's
    // thread) when a file may have come there. With a state folder, the board text on screen is
    // recorded there (BoardRecord), to be shown again after a restart.
    BoardPoller(DisplayMode& mode, const platform::Clock& clock,
                std::function<void()> on_change = {}, const std::string& state_folder = {});

    // At start: the board text that an earlier run of the program showed, if its time of
    // `text_mode_millis` has not run out, for the rest of that time. A board file taken since
    // this poller was made (while the settings box was open) replaced that text: nothing then.
    void ShowRecordedText(platform::Millis text_mode_millis);

    // The poll of the board file: one existence test, and ShowBoardFile when the file is
    // there. Lets no error escape.
    void Poll();

    // Takes the board file and switches the mode by what it says. The board text is emptied
    // first; every error after that is dropped and the file, if still there, is tried again
    // at the next poll.
    void ShowBoardFile();

    // The end of text mode: slide mode. A board file that could not be deleted (a read-only
    // share) is taken again at the next poll, so its text comes back until it is removed or
    // changes. No guard: errors go to the error report.
    void ReturnToSlides();

    // After a poll: true when the polls may rest until `on_change` (DroppedFile::MayRest).
    // A record that could not be written or removed keeps the polls going, to retry it.
    bool MayRest() { return board_file_.MayRest() && !record_.Failed(); }
    // Reads the watch's pending events at once (tests on virtual time).
    void DrainEvents() { board_file_.DrainEvents(); }

    // What became of the board files so far.
    const platform::DroppedFile::Tally& RequestCounts() const { return board_file_.Counts(); }

  private:
    DisplayMode& mode_;
    const platform::Clock& clock_;
    platform::DroppedFile board_file_;
    BoardRecord record_;
    // The record an earlier run left, read when this poller was made: once a board file is
    // taken, the record is this run's own.
    std::optional<BoardRecord::Recalled> earlier_text_;
    // When the text on screen appeared: 120 s from then, whatever texts replaced it.
    platform::Millis text_since_ = 0;
};

}  // namespace board
