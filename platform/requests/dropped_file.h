#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/requests/claim_troubles.h"
#include "platform/requests/folder_probe.h"
#include "platform/requests/folder_watch.h"
#include "platform/requests/held_claim.h"
#include "platform/requests/kept_file_record.h"
#include "platform/requests/quiet_file_rule.h"
#include "platform/requests/set_aside_place.h"
#include "platform/system/clock.h"
#include "platform/system/files.h"
#include "platform/system/open_file.h"

namespace platform {

// The steps of a take, for an observer that interferes between them (tests do).
enum class TakeStep { Opened, Claimed, Read };
using TakeObserver = std::function<void(TakeStep)>;

// Takes a file that another program drops at a fixed path as a request, so that a newer
// request written meanwhile is never deleted unread and no odd file can hang the channel:
//   1. open the file (regular files only, up to the limit) with a read lease, refused while a
//      writer has it open; without a lease, the file must look the same at two polls
//      kQuietMillis apart (QuietFileRule);
//   2. claim it by renaming it to a private name beside it ("folder/.NAME.infoscreen-taken");
//      a writer that comes after this creates a fresh file under the public name;
//   3. read the claimed file whole and delete it; or, for a request that is carried out in
//      steps (TakeAndHold), keep it claimed, cut down to what is left after each step, until
//      the last step is done, so that no end of the program, not even a power cut, loses the
//      rest (HeldClaim).
//
// The channel is in one of four states (State below; kMoves lists every move between them).
// A claim that fails kMaxClaimFailures takes in a row, is no regular file, or is held open by
// its writer for kMaxClaimBusyMillis while a newer request waits, is set aside (SetAsidePlace)
// with one line on standard error; so is a claim left by an earlier run that is empty, or a
// rest that was cut short while it was written (it never is, unless the disk lost it).
class DroppedFile {
  public:
    enum class State {
        // Nothing in hand: the public name is looked at.
        Idle,
        // A request stands under the private name: it is taken before any newer one, at a
        // restart too (a claim is found at start). A held claim is one that the caller is
        // carrying out; it stays Claimed until Release.
        Claimed,
        // The request at the public name was taken, but its folder would not let us delete it
        // (a read-only share): it is not taken again until it changes (nor after a restart,
        // with RecordKeptFilesIn), and each poll retries the delete.
        Kept,
        // Something that is no regular file (a folder, a FIFO) stands at the public name: it
        // is no request and is never moved; nothing is taken until it goes.
        Blocked,
    };
    struct Move {
        State from, to;
    };
    // Every move the channel makes; MoveTo refuses any other.
    static constexpr Move kMoves[] = {
        // A take renames the public file to the private name.
        {State::Idle, State::Claimed},
        // The claim was read and deleted (a held one: released), set aside, or failed and went
        // back under its public name while that was free (else it stays Claimed).
        {State::Claimed, State::Idle},
        // A file read in place (the folder refuses renames) could not be deleted, or a file
        // can be neither read nor set aside.
        {State::Idle, State::Kept},
        // The kept file changed or went (a new request), was deleted at last, or is to be taken
        // again (TakeKeptFileAgain).
        {State::Kept, State::Idle},
        // The kept file was moved to the private name to be deleted and the delete is refused
        // (retried at each poll, never carried out), or a newer request had taken its place.
        {State::Kept, State::Claimed},
        // The claim was done, and a kept file waits at the public name (a claim left behind
        // stays Claimed when a kept file is found at start).
        {State::Claimed, State::Kept},
        // An odd thing stands at the public name (logged once).
        {State::Idle, State::Blocked},
        // It went.
        {State::Blocked, State::Idle},
    };

    // What became of the requests so far, for the program's health figures.
    struct Tally {
        std::uint64_t taken = 0;
        std::uint64_t set_aside = 0;
        std::uint64_t kept = 0;  // taken, but the folder kept the file
    };

    // The path is one of this system (see LocalPath for one written in a file). The clock
    // times the quiet-file rule.
    DroppedFile(const std::string& path, ReadLimit limit, const Clock& clock,
                WriterCheck check = WriterCheck::Lease, TakeObserver after_step = {});

    // True when there is something to take: one stat of the public path, plus one of the
    // private name while Claimed. Where the last request came without a lease, a new one
    // counts only once it has been quiet for kQuietMillis. While Kept, tries the delete again
    // (claimed first, so that a newer file that replaced it meanwhile is never deleted unread):
    // a queue program that waits for the file to go sees it go once the folder lets us.
    [[nodiscard]] bool Present();
    // Watches the request's folder (FolderWatch): `on_change` is called, from the watch's thread,
    // when a request may have come.
    void WatchFolder(std::function<void()> on_change);
    // After a poll: true when the polls may rest until a change, as the folder is watched and
    // there is nothing to look at: Idle, with nothing at the public name.
    [[nodiscard]] bool MayRest();
    // On a network folder, each poll first asks whether the folder answers (FolderProbe), so
    // that a file server that went away holds no poll up; this probe asks in its place (tests).
    void ProbeFolderWith(std::unique_ptr<FolderProbe> probe) { probe_ = std::move(probe); }
    // Reads the watch's pending events at once (tests on virtual time).
    void DrainEvents() {
        if (watch_) {
            watch_->Drain();
        }
    }

    // What the caller does with a request it has read, before its file goes: a record that
    // must outlive the file is written here. What it throws leaves the file to the next take.
    using BeforeDelete = std::function<void(const std::string& content)>;

    // Takes the oldest request and returns its content; the file is gone afterwards (or Kept).
    // `before_delete` runs once the content is read and before the file goes. Throws FileInUse
    // while a writer is at work (try again later) and FileError when there is nothing to take
    // or the file cannot be opened or read.
    std::string Take(const BeforeDelete& before_delete = {});

    // Takes the oldest request as Take does, but holds it: it stays under the private name,
    // synced to the disk with its folder, while the caller carries it out, and is taken again
    // first after any end of the program. Where the folder refuses renames, the request is
    // read in place and finished at once, as by Take, and nothing is held.
    std::string TakeAndHold();
    // The held request stands for `rest` only from now on: written whole beside the claim,
    // synced, renamed over it, the folder synced. A failure is logged; the
    // claim then keeps what it had (a step may be carried out twice, never lost).
    void CutDownTo(std::string_view rest);
    // The held request is carried out: its claim goes. Where the folder will not let it go, it
    // is the kept file from then on (recorded as such): never carried out again, not after a
    // restart either, and deleted at a later look.
    void Release();
    // True when the request last taken is the rest of one that an earlier run of the program
    // held (or claimed) when it ended.
    bool TakenFromEarlierRun() const { return from_earlier_run_; }

    // A Kept file counts as new again: the next Take reads it.
    void TakeKeptFileAgain() { Forget(); }

    // Keeps the version of a Kept file in a record in `folder` as well, so that it is not taken
    // again after a restart either; the record goes once the file does. Reads what an earlier
    // run recorded.
    void RecordKeptFilesIn(const std::string& folder);

    State Current() const { return state_; }
    // True for the moves of kMoves, and for staying in a state.
    static constexpr bool MoveAllowed(State from, State to) {
        for (const Move& move : kMoves) {
            if (move.from == from && move.to == to) {
                return true;
            }
        }
        return from == to;
    }
    const Tally& Counts() const { return tally_; }

  private:
    // Where a file is taken from: the private name of a claim, or the public name.
    enum class Source { Claim, Public };
    // How the claim of an opened public file went: renamed to the private name, left in place
    // as the folder refuses renames, or superseded by a newer version that the private name
    // now holds.
    enum class ClaimOutcome { Claimed, InPlace, Superseded };

    // Whether the taken claim is deleted at once or held until Release.
    enum class Finish { Delete, Hold };

    // Taking.
    std::string TakeAny(Finish finish, const BeforeDelete& before_delete);
    std::string TakeClaim(Finish finish, const BeforeDelete& before_delete);
    std::string TakePublic(Finish finish, const BeforeDelete& before_delete);
    std::unique_ptr<OpenFile> Open(Source source);
    ClaimOutcome ClaimOpened(const OpenFile& file);
    std::string ReadAndFinish(OpenFile& file, Source source, Finish finish,
                              const BeforeDelete& before_delete);
    // A claim's text as the request it stands for: a rest that CutDownTo wrote loses its
    // frame. Throws FileError (the claim set aside) for one that cannot be a request.
    std::string RequestOfClaim(std::string text);
    void Delete(Source source, OpenFile& file);
    // The identity of the file at the public name when it is a new request to take.
    std::optional<FileIdentity> NewRequest() const;
    // True when the file at the public name is taken only once it has been quiet for
    // kQuietMillis: without a lease, and when it is empty.
    bool MustBeQuiet(const FileIdentity& identity) const;

    // Failing (dropped_file_troubles.cpp, as the Kept state below).
    void ClaimFailed(const FileIdentity& identity, const std::string& reason);
    // True once the claim has been busy (its writer holding it open) for kMaxClaimBusyMillis
    // while a newer request waits.
    bool ClaimHeldTooLong();
    void SetAside(const std::string& reason);
    void SetAsideUnclaimed(const std::string& reason);
    // A FIFO, folder, device or socket at the public name is no request: it is left where it
    // is, said once, and nothing is taken until it goes.
    void LeaveOddThing();

    // The Kept state, in the record too.
    void Keep(const FileIdentity& identity);
    void Forget();
    void RetryDeletingKeptFile();
    // The private name holds the kept file itself (moved there to be deleted, or left there by
    // an earlier run): a request carried out already.
    bool ClaimIsKeptFile() const;
    void DeleteKeptClaim();
    // Out of a claim or a block: Kept while a kept file is known, Idle otherwise.
    void Settle();
    // The one place that changes the state; a move not in kMoves is refused in every build.
    void MoveTo(State next);

    const std::string& PathOf(Source source) const {
        return source == Source::Claim ? claim_.Path() : public_path_;
    }
    void Notify(TakeStep step) const;

    std::string public_path_;
    HeldClaim claim_;  // the private name
    SetAsidePlace aside_;
    ReadLimit limit_;
    const Clock& clock_;
    WriterCheck check_;
    TakeObserver after_step_;
    State state_ = State::Idle;
    // While Kept: the version taken that the folder kept.
    KeptFileRecord kept_{"", "", ""};
    ClaimTroubles troubles_;  // while Claimed
    // The claim was found when this object was made: left by an earlier run.
    bool claim_left_behind_ = false;
    bool from_earlier_run_ = false;
    QuietFileRule quiet_;
    bool network_ = false;                // the folder is on a network file system
    std::unique_ptr<FolderProbe> probe_;  // there: whether it answers
    Tally tally_;
    std::unique_ptr<FolderWatch> watch_;  // none: the polls never rest
};

}  // namespace platform
