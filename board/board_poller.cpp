#include "board/board_poller.h"

#include "platform/log.h"
#include "platform/process.h"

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
                         std::function<void()> news, const std::string& state_folder)
    : mode_(mode),
      clock_(clock),
      board_file_(kBoardFileName, kBoardFileLimit, clock),
      record_(state_folder, platform::BootId(), kBoardFileName) {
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
        const std::string file = board_file_.Take();
        BoardRequest request = ParseBoardFile(file);
        if (request.back_to_slides) {
            mode_.EnterSlides();
            record_.Clear();
        } else {
            if (mode_.Current() != Mode::Text) {
                text_since_ = clock_.Now();
            }
            mode_.EnterText(std::move(request.text));
            record_.Keep(file, text_since_);
        }
    } catch (const std::exception&) {
        // The writer is still at work, or the file went away: the next poll tries again.
    }
}

void BoardPoller::ShowRecordedText(platform::Millis text_mode_millis) {
    const std::optional<BoardRecord::Recalled> recalled = record_.Recall(clock_.Now());
    if (!recalled) {
        return;
    }
    const platform::Millis left = recalled->appeared_at + text_mode_millis - clock_.Now();
    if (left <= 0) {
        record_.Clear();
        return;
    }
    text_since_ = recalled->appeared_at;
    mode_.EnterTextFor(ParseBoardFile(recalled->file_text).text, left);
    platform::LogLine("the board text shown before the restart is back for the " +
                      std::to_string((left + 999) / 1000) + " s left of its time");
}

void BoardPoller::ReturnToSlides() {
    mode_.EnterSlides();
    record_.Clear();
    board_file_.TakeKeptFileAgain();
}

}  // namespace board
