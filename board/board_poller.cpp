#include "board/board_poller.h"

#include <utility>

#include "platform/system/log.h"
#include "platform/system/process.h"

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
                         std::function<void()> on_change, const std::string& state_folder)
    : mode_(mode),
      clock_(clock),
      board_file_(kBoardFileName, kBoardFileLimit, clock),
      record_(state_folder, platform::BootId(), kBoardFileName),
      earlier_text_(record_.Recall(clock_.Now())) {
    if (on_change) {
        board_file_.WatchFolder(std::move(on_change));
    }
}

void BoardPoller::Poll() {
    record_.RetryFailed();
    try {
        if (board_file_.Poll()) {
            ShowBoardFile();
        }
    } catch (const std::exception&) {
        // Polling never reports.
    }
}

void BoardPoller::ShowBoardFile() {
    mode_.ClearText();
    try {
        // Taking the file claims it first, so that a newer file written while we work is never
        // deleted unread. The record is on the disk before the file goes: a kill or a power cut
        // in between finds the text in the record, and the file again (the same text, its time
        // still counted from the record).
        BoardRequest request;
        platform::Millis since = text_since_;
        const platform::TakenRequest taken = board_file_.Take([&](const std::string& file) {
            request = ParseBoardFile(file);
            if (request.back_to_slides) {
                record_.Clear();
                return;
            }
            if (mode_.Current() != Mode::Text) {
                since = clock_.Now();
            }
            record_.Record(file, since);
        });
        if (!taken.Taken()) {
            return;  // the writer is still at work, or nothing was there: the next poll
        }
        earlier_text_.reset();
        if (request.back_to_slides) {
            mode_.EnterSlides();
        } else {
            text_since_ = since;
            mode_.EnterText(std::move(request.text));
        }
    } catch (const std::exception&) {
        // The writer is still at work, or the file went away: the next poll tries again.
    }
}

void BoardPoller::ShowRecordedText(platform::Millis text_mode_millis) {
    const std::optional<BoardRecord::Recalled> recalled = std::exchange(earlier_text_, {});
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
