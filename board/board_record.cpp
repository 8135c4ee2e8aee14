#include "board/board_record.h"

#include <charconv>
#include <string_view>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/open_file.h"

namespace board {
namespace {

constexpr std::string_view kHead = "infoscreen board record 1\n";
constexpr std::string_view kTail = "\nend\n";
// A board file of the most allowed, and the record's own lines.
constexpr platform::ReadLimit kRecordLimit{65 * platform::kMebibyte, "a board record"};

// The next line of `text` from `at` (without its line feed); none when no line feed follows.
std::optional<std::string_view> NextLine(std::string_view text, std::size_t& at) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    return line;
}

template <typename Number>
bool ReadNumber(std::optional<std::string_view> line, Number& number) {
    return line && !line->empty() &&
           std::from_chars(line->data(), line->data() + line->size(), number).ptr ==
               line->data() + line->size();
}

}  // namespace

BoardRecord::BoardRecord(const std::string& folder, std::string boot_id,
                         const std::string& board_file)
    : boot_id_(std::move(boot_id)) {
    // Without a boot id no reading of the clock could be compared after a restart.
    if (!folder.empty() && !boot_id_.empty()) {
        path_ = platform::RecordPathFor(folder, "board", board_file);
    }
}

std::string BoardRecord::TextOf(const Recalled& record) const {
    return std::string(kHead) + boot_id_ + "\n" + std::to_string(record.appeared_at) + "\n" +
           std::to_string(record.file_text.size()) + "\n" + record.file_text + std::string(kTail);
}

void BoardRecord::Keep(const std::string& file_text, platform::Millis appeared_at) {
    if (!path_.empty()) {
        Write(TextOf({file_text, appeared_at}));
    }
}

void BoardRecord::Clear() {
    if (!path_.empty()) {
        Write(std::nullopt);
    }
}

void BoardRecord::RetryFailed() {
    if (failed_) {
        Write(std::optional<std::string>(wanted_));
    }
}

void BoardRecord::Write(const std::optional<std::string>& text) {
    const int error =
        text ? platform::WriteRecordFile(path_, *text) : platform::RemoveRecordFile(path_);
    if (error == 0) {
        failed_ = false;
        return;
    }
    if (text) {
        // An older record must not bring another text back after a restart.
        platform::RemoveRecordFile(path_);
    }
    if (!failed_) {
        platform::LogLine((text ? "cannot record the board text in \"" + path_ + "\" (" +
                                      platform::WriteErrorText(error) +
                                      "); after a restart the slides show instead"
                                : "cannot remove the board record \"" + path_ + "\" (" +
                                      platform::SystemErrorText(error) +
                                      "); after a restart its text would show again") +
                          "; retried");
    }
    failed_ = true;
    wanted_ = text;
}

std::optional<BoardRecord::Recalled> BoardRecord::Recall(platform::Millis now) {
    if (path_.empty()) {
        return std::nullopt;
    }
    std::string text;
    try {
        text = platform::ReadSharedFile(path_, kRecordLimit, platform::WriterCheck::NoLease);
    } catch (const platform::FileError&) {
        return std::nullopt;  // none (or unreadable: as none)
    }
    std::size_t at = kHead.size();
    Recalled record;
    std::size_t length = 0;
    const bool whole = text.starts_with(kHead) && NextLine(text, at) == boot_id_ &&
                       ReadNumber(NextLine(text, at), record.appeared_at) &&
                       ReadNumber(NextLine(text, at), length) &&
                       text.size() - at >= length + kTail.size() &&
                       text.size() - at - length == kTail.size() && text.ends_with(kTail);
    if (!whole || record.appeared_at > now) {
        Clear();  // cut short, of another boot, or from a clock gone wrong
        return std::nullopt;
    }
    record.file_text = text.substr(at, length);
    return record;
}

}  // namespace board
