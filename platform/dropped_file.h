#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folder_watch.h"
#include "platform/handled_record.h"
#include "platform/open_file.h"

namespace platform {

// The steps of a take, for an observer that interferes between them (tests do).
enum class TakeStep { Opened, Claimed, Read };
using TakeObserver = std::function<void(TakeStep)>;

// Without a read lease, a request file is taken only when two looks at it this far apart found
// it unchanged.
inline constexpr Millis kQuietMillis = 200;
// A claimed request that fails this many takes in a row is set aside.
inline constexpr int kMaxClaimFailures = 3;
// A claimed request that a writer keeps open this long, while a newer one waits, is set aside.
inline constexpr Millis kMaxClaimBusyMillis = 10000;

// Takes a file that another program drops at a fixed path as a request (the board file, the
// call file), so that a newer request written meanwhile is never deleted unread and no odd
// file can hold the channel up:
//   1. open the file (regular files only, up to the limit) with a read lease, refused while a
//      writer has it open; without a lease, the file must look the same at two polls
//      kQuietMillis apart;
//   2. claim it by renaming it to a private name beside it (".vivod.txt.infoscreen-taken");
//      a writer that comes after this creates a fresh file under the public name;
//   3. read the claimed file whole and delete it.
// Where the folder refuses the rename, the file is read in place and deleted only if the name
// still names it. A claimed file that cannot be finished goes back under its public name
// while that is free, otherwise it is taken first at the next call; after kMaxClaimFailures
// failures in a row, or when it is no regular file (a FIFO, a folder, a device or a socket at
// the public name included), it is set aside under a second private name
// (".vivod.txt.infoscreen-refused") with one line on standard error. A taken file that
// cannot be deleted (a read-only folder) is not taken again until it changes.
class DroppedFile {
  public:
    // What became of the requests so far, for the program's health figures.
    struct Tally {
        std::uint64_t taken = 0;
        std::uint64_t set_aside = 0;
        std::uint64_t undeletable = 0;  // taken, but the folder kept the file
    };

    // The path is one of this system (see LocalPath for one written in a file). The clock
    // times the quiet-file rule.
    DroppedFile(const std::string& path, ReadLimit limit, const Clock& clock,
                WriterCheck check = WriterCheck::Lease, TakeObserver after_step = {});

    // True when there is something to take: one stat of the public path, plus one of the
    // private name only while an earlier claim is unfinished. Where the last request came
    // without a lease, a new one counts only once it has been quiet for kQuietMillis. While a taken
    // file could not be deleted, it tries again to delete it (claimed first, so that a newer file
    // that replaced it meanwhile is never deleted unread): a queue program that waits for the file
    // to go sees it go once the folder lets us.
    bool Present();
    // Watches the request's folder (FolderWatch): `news` is called, from the watch's thread,
    // when a request may have come.
    void WatchFolder(std::function<void()> news);
    // After a poll: true when the polls may rest until the news, as the folder is watched and
    // there is nothing to look at: no file at the public name, no claim left to finish, no
    // taken file that the folder kept.
    bool MayRest();
    // Reads the watch's news at once (tests on virtual time).
    void DrainNews() {
        if (watch_) {
            watch_->Drain();
        }
    }

    // Takes the oldest pending request and returns its content; the file is gone afterwards
    // (or, where it cannot be deleted, marked as handled). Throws FileInUse while a writer is
    // at work (try again later) and FileError when there is nothing to take or the file cannot
    // be opened or read.
    std::string Take();

    // Gives back the part of a taken request that was not carried out (the program is ending):
    // written whole under the private name, so that it is taken first at the next call or the
    // next start, or under the public name if another claim holds that one; otherwise it is
    // lost with a line on standard error that shows it.
    void PutBack(const std::string& content);

    // A taken file that could not be deleted counts as new again: the next Take reads it.
    void TakeKeptFileAgain() { SetHandled(std::nullopt); }

    // Keeps the version of a taken file that could not be deleted in a record in `folder` as
    // well, so that it is not taken again after a restart either; the record goes once the
    // file does. Reads what an earlier run recorded.
    void KeepHandledRecordIn(const std::string& folder);

    const Tally& Counts() const { return tally_; }

  private:
    bool Idle() const;
    // How the claim of an opened public file went: renamed to the private name, left in place
    // as the folder refuses renames, or superseded by a newer version that the private name
    // now holds.
    enum class Claim { Claimed, InPlace, Superseded };

    // The steps of a take: open (errors sorted, the quiet rule applied), claim, then read the
    // whole file and delete it.
    std::string TakeClaimed();
    std::string TakePublic();
    void Open(const std::string& source, bool claimed, std::optional<OpenFile>& file);
    Claim ClaimOpened(const OpenFile& file);
    std::string ReadAndFinish(OpenFile& file, bool claimed);
    bool Pending(const std::string& path) const;
    // The identity of the file at the path when it is there to take.
    std::optional<FileIdentity> PendingIdentity(const std::string& path) const;
    bool QuietLongEnough(const FileIdentity& identity);
    // True once the claim has been busy (its writer holding it open) for kMaxClaimBusyMillis
    // while a newer request waits.
    bool ClaimHeldTooLong();
    void ClaimFailed(const FileIdentity& identity, const std::string& reason);
    void SetAside(const std::string& reason);
    void SetAsideUnclaimed(const std::string& reason);
    // A FIFO, folder, device or socket at the public name is set aside at its first sight.
    void SetAsideOddThing();
    void Delete(const std::string& path, const OpenFile& file);
    void Notify(TakeStep step) const;
    void RetryDeletingKeptFile();
    // Marks a taken file that could not be deleted (none: no longer), in the record too.
    void SetHandled(std::optional<FileIdentity> identity);

    std::string public_path_;
    std::string private_path_;
    std::string refused_path_;
    ReadLimit limit_;
    const Clock& clock_;
    WriterCheck check_;
    bool leases_work_;  // the last file opened got a lease
    TakeObserver after_step_;
    bool claim_pending_ = false;
    // The claimed file that failed last, and how many takes in a row it failed.
    std::optional<FileIdentity> failing_;
    int failures_ = 0;
    // A file that was taken but could not be deleted.
    std::optional<FileIdentity> handled_;
    HandledRecord record_{"", ""};
    // Without a lease: the last look at the public file, and when it was taken.
    std::optional<FileIdentity> last_look_;
    Millis last_look_at_ = 0;
    Tally tally_;
    // Something that is no regular file stands at the public name and could not be set aside.
    bool odd_thing_left_ = false;
    // Since when the claimed file has been found open by a writer.
    std::optional<Millis> claim_busy_since_;
    std::unique_ptr<FolderWatch> watch_;  // none: the polls never rest
};

}  // namespace platform
