#include "board/board_poller.h"

namespace board {

std::string BoardText(const toolkit::LineBuffer& lines) {
    std::string text;
    std::size_t total = 0;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        total += lines.Line(i).size() + 1;
    }
    text.reserve(total);
    for (std::size_t i = lines.Count(); i-- > 0;) {
        text += lines.Line(i);
        text += '\r';
    }
    return text;
}

BoardRequest ParseBoardFile(std::string_view file) {
    toolkit::LineBuffer lines;
    lines.SetText(file);
    if (lines.Line(0) == kBackToSlidesLine) {
        return {true, {}};
    }
    return {false, BoardText(lines)};
}

BoardPoller::BoardPoller(DisplayMode& mode, const platform::Clock& clock,
                         std::function<void()> news)
    : mode_(mode), board_file_(kBoardFileName, kBoardFileLimit, clock) {
    if (news) {
        board_file_.WatchFolder(std::move(news));
    }
}

void BoardPoller::Poll() {
    try {
        if (board_file_.Present()) {
            ShowBoardFile();
        }
    } catch (const std::exception&) {
        // Polling never reports.
    }
}

void BoardPoller::ShowBoardFile() {
    mode_.ClearText();
    try {
        // Taking the file claims and deletes it in one go, so that a newer file written while
        // we work is never deleted unread.
        BoardRequest request = ParseBoardFile(board_file_.Take());
        if (request.back_to_slides) {
            mode_.EnterSlides();
        } else {
            mode_.EnterText(std::move(request.text));
        }
    } catch (const std::exception&) {
        // The writer is still at work, or the file went away: the next poll tries again.
    }
}

void BoardPoller::ReturnToSlides() {
    mode_.EnterSlides();
    board_file_.TakeKeptFileAgain();
}

}  // namespace board
