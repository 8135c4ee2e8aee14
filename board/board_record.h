#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/clock.h"

namespace board {

// A record, in the program's state folder, of the board text on screen: the board file as it
// was read, when its text appeared on the steady clock, and the boot that clock counts in. A
// restart of the program (a kill, a crash, the watchdog, an upgrade) shows the text again for
// what is left of its time; a reboot does not, as the steady clock starts again. Written for
// a power cut (whole, synced, renamed, the folder synced); a record cut short, of another
// boot, or from a time still to come is as none.
class BoardRecord {
  public:
    // The record of the board file at `board_file` (one a working folder) in `folder`; no
    // folder: nothing is recorded.
    BoardRecord(const std::string& folder, std::string boot_id, const std::string& board_file);

    // The file's text and when it appeared. A failure is logged once, until a record is
    // written again, and retried (RetryFailed); meanwhile no older record is left to show
    // another text after a restart. The display goes on all the same.
    void Record(const std::string& file_text, platform::Millis appeared_at);
    // No text to show after a restart. A failure is logged once and retried (RetryFailed).
    void Clear();
    // Tries again a Record or Clear that failed.
    void RetryFailed();
    // True while a Record or Clear has failed and is not yet done.
    bool Failed() const { return failed_; }

    struct Recalled {
        std::string file_text;
        platform::Millis appeared_at = 0;
        bool operator==(const Recalled&) const = default;
    };
    // The record's text for `record`, in the boot `boot_id`.
    static std::string Format(const std::string& boot_id, const Recalled& record);
    // The record that `text` holds when it is whole, as Format writes it, and of the boot
    // `boot_id`; none otherwise, never a part of one.
    static std::optional<Recalled> Parse(std::string_view text, const std::string& boot_id);
    // What was recorded in this boot, if it appeared at or before `now`; a record that is not
    // (or cannot be read as one) is removed.
    std::optional<Recalled> Recall(platform::Millis now);

  private:
    // Makes the record hold `text`, or removes it (none).
    void Write(const std::optional<std::string>& text);

    std::string path_;  // empty: nothing is recorded
    std::string boot_id_;
    // What a failed Keep or Clear wanted the record to hold (none: no record).
    bool failed_ = false;
    std::optional<std::string> wanted_;
};

}  // namespace board
