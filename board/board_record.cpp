#include "board/board_record.h"

#include <charconv>
#include <string_view>

#include "platform/system/checksum.h"
#include "platform/system/files.h"
#include "platform/system/log.h"
#include "platform/system/open_file.h"

namespace board {
namespace {

// A record ends with a checksum of all before it ("\nend CHECKSUM\n"). Records of the first
// form, without one, are still read: those an earlier version wrote before an upgrade.
constexpr std::string_view kHead = "infoscreen board record 2\n";
constexpr std::string_view kEnd = "\nend ";
constexpr std::string_view kFirstHead = "infoscreen board record 1\n";
constexpr std::string_view kFirstTail = "\nend\n";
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

namespace {

std::string FieldsOf(const std::string& boot_id, const BoardRecord::Recalled& record);

// The fields after the head, up to the end of the text: the boot, the time and the text's
// length, each on a line, then the text. None unless they fill `fields` exactly.
std::optional<BoardRecord::Recalled> ParseFields(std::string_view fields,
                                                 const std::string& boot_id) {
    std::size_t at = 0;
    BoardRecord::Recalled record;
    std::size_t length = 0;
    if (NextLine(fields, at) != boot_id || !ReadNumber(NextLine(fields, at), record.appeared_at) ||
        !ReadNumber(NextLine(fields, at), length) || fields.size() - at != length) {
        return std::nullopt;
    }
    record.file_text = fields.substr(at);
    // Only the one way of writing each number is ours ("05" is not).
    if (FieldsOf(boot_id, record) != fields) {
        return std::nullopt;
    }
    return record;
}

// The fields before the board file's text.
std::string FieldsHead(const std::string& boot_id, platform::Millis appeared_at,
                       std::size_t text_size) {
    return boot_id + "\n" + std::to_string(appeared_at) + "\n" + std::to_string(text_size) + "\n";
}

std::string FieldsOf(const std::string& boot_id, const BoardRecord::Recalled& record) {
    return FieldsHead(boot_id, record.appeared_at, record.file_text.size()) + record.file_text;
}

// The record written in one string, the file's text copied once: a board file of ten million
// lines is held here beside its own bytes and the lines shown, never several times over.
std::string RecordText(const std::string& boot_id, std::string_view file_text,
                       platform::Millis appeared_at) {
    const std::string head = FieldsHead(boot_id, appeared_at, file_text.size());
    std::string text;
    text.reserve(kHead.size() + head.size() + file_text.size() + kEnd.size() +
                 platform::kChecksumDigits + 1);
    text.append(kHead).append(head).append(file_text);
    const std::string checksum = platform::ChecksumText(text);
    text.append(kEnd).append(checksum).append("\n");
    return text;
}

}  // namespace

std::string BoardRecord::Format(const std::string& boot_id, const Recalled& record) {
    return RecordText(boot_id, record.file_text, record.appeared_at);
}

std::optional<BoardRecord::Recalled> BoardRecord::Parse(std::string_view text,
                                                        const std::string& boot_id) {
    std::optional<Recalled> record;
    const std::size_t suffix = kEnd.size() + platform::kChecksumDigits + 1;
    if (text.starts_with(kHead) && text.size() >= kHead.size() + suffix && text.ends_with("\n")) {
        const std::string_view body = text.substr(0, text.size() - suffix);
        const std::string_view end = text.substr(body.size());
        if (end.starts_with(kEnd) &&
            end.substr(kEnd.size(), platform::kChecksumDigits) == platform::ChecksumText(body)) {
            record = ParseFields(body.substr(kHead.size()), boot_id);
        }
    } else if (text.starts_with(kFirstHead) &&
               text.size() >= kFirstHead.size() + kFirstTail.size() && text.ends_with(kFirstTail)) {
        record = ParseFields(
            text.substr(kFirstHead.size(), text.size() - kFirstHead.size() - kFirstTail.size()),
            boot_id);
    }
    return record;
}

void BoardRecord::Record(const std::string& file_text, platform::Millis appeared_at) {
    if (!path_.empty()) {
        Write(RecordText(boot_id_, file_text, appeared_at));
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
    try {
        text ? platform::WriteRecordFile(path_, *text) : platform::RemoveRecordFile(path_);
        failed_ = false;
        return;
    } catch (const platform::FileError& error) {
        if (!failed_) {
            platform::LogLine(
                (text ? "cannot record the board text in \"" + path_ + "\" (" + error.what() +
                            "); after a restart the slides show instead"
                      : "cannot remove the board record \"" + path_ + "\" (" + error.what() +
                            "); after a restart its text would show again") +
                "; retried");
        }
    }
    if (text) {
        // An older record must not bring another text back after a restart.
        try {
            platform::RemoveRecordFile(path_);
        } catch (const platform::FileError&) {
            // logged above; retried with the write
        }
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
    const std::optional<Recalled> record = Parse(text, boot_id_);
    if (!record || record->appeared_at > now) {
        Clear();  // cut short, of another boot, or from a clock gone wrong
        return std::nullopt;
    }
    return record;
}

}  // namespace board
