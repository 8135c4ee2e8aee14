#include "board/board_poller.h"

namespace board {

std::string BoardCaption(const toolkit::LineBuffer& lines) {
    std::string caption;
    std::size_t total = 0;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        total += lines.Line(i).size() + 1;
    }
    caption.reserve(total);
    for (std::size_t i = lines.Count(); i-- > 0;) {
        caption += lines.Line(i);
        caption += '\r';
    }
    return caption;
}

BoardPoller::BoardPoller(DisplayParts& parts, toolkit::Memo& memo3, const platform::Clock& clock)
    : parts_(parts), memo3_(memo3), board_file_(kBoardFileName, platform::kBoardFileLimit, clock) {}

void BoardPoller::Timer2Timer() {
    try {
        if (board_file_.Present()) {
            ShowBoardFile();
        }
    } catch (const std::exception&) {
        // Polling never reports.
    }
}

void BoardPoller::ShowBoardFile() {
    parts_.Label3.SetCaption("");
    parts_.Label4.SetCaption("");
    try {
        // Taking the file claims and deletes it in one go, so that a newer file written while
        // we work is never deleted unread.
        memo3_.Lines.SetText(board_file_.Take());
        if (memo3_.Lines.Line(0) == "@") {
            EnterSlideMode(parts_);
        } else {
            EnterTextMode(parts_);
            parts_.Label3.SetCaption(BoardCaption(memo3_.Lines));
        }
        memo3_.Lines.Clear();
    } catch (const std::exception&) {
        // The writer is still at work, or the file went away: the next poll tries again.
    }
}

void BoardPoller::ReturnToSlides() {
    EnterSlideMode(parts_);
    board_file_.TakeKeptFileAgain();
}

}  // namespace board
