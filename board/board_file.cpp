#include "board/board_file.h"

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

void ShowBoardFile(DisplayParts& parts, platform::DroppedFile& board_file) {
    parts.Label3.SetCaption("");
    parts.Label4.SetCaption("");
    try {
        // Taking the file claims and deletes it in one go, so that a newer file written while
        // we work is never deleted unread.
        parts.Memo3.Lines.SetText(board_file.Take());
        if (parts.Memo3.Lines.Line(0) == "@") {
            EnterSlideMode(parts);
        } else {
            EnterTextMode(parts);
            parts.Label3.SetCaption(BoardCaption(parts.Memo3.Lines));
        }
        parts.Memo3.Lines.Clear();
    } catch (const std::exception&) {
        // The writer is still at work, or the file went away: the next poll tries again.
    }
}

void Timer2Timer(DisplayParts& parts, platform::DroppedFile& board_file) {
    try {
        if (board_file.Present()) {
            ShowBoardFile(parts, board_file);
        }
    } catch (const std::exception&) {
        // Polling never reports.
    }
}

void Timer4Timer(DisplayParts& parts) {
    EnterSlideMode(parts);
}

}  // namespace board
