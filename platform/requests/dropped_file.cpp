#include "platform/requests/dropped_file.h"

#include <stdio.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "platform/requests/claim_text.h"
#include "platform/system/log.h"
#include "platform/system/network_file_system.h"

namespace platform {
namespace {

// The errors by which a folder refuses to let us rename in it; the file is then read in place.
// Any other error (ENOENT above all: the request went away) is no reason to read in place.
bool FolderRefusesRename(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == EBUSY || error == EXDEV;
}

// One line for each request folder on a network file system, on what holds there.
void LogNetworkFolder(const std::string& folder, const std::string& kind) {
    static std::mutex mutex;
    static std::set<std::string> logged;
    std::lock_guard lock(mutex);
    if (!logged.insert(folder).second) {
        return;
    }
    LogLine("the request folder \"" + folder + "\" is on a network file system (" + kind +
            "): a read lease sees no writer on another machine, so a request is taken once it " +
            "has not changed for " + std::to_string(kQuietMillis) +
            " ms; a writer must not pause longer than that in the middle of a request" +
            (kind == "nfs" ? "; a request that cannot be read stays under its private name, as "
                             "this file system cannot rename without replacing"
                           : ""));
}

}  // namespace

DroppedFile::DroppedFile(const std::string& path, ReadLimit limit, const Clock& clock,
                         WriterCheck check, TakeObserver after_step)
    : public_path_(path),
      claim_(HiddenNameBeside(public_path_, ".infoscreen-taken")),
      aside_(public_path_),
      limit_(limit),
      clock_(clock),
      check_(check),
      after_step_(std::move(after_step)),
      quiet_(clock, check == WriterCheck::Lease) {
    // On a network file system a lease sees only this machine's writers: the quiet rule holds
    // for every request.
    const std::string folder = std::filesystem::path(AbsolutePath(public_path_)).parent_path();
    if (const std::optional<std::string> network = NetworkFileSystemOf(folder)) {
        check_ = WriterCheck::NoLease;
        quiet_.LeaseGiven(false);
        network_ = true;
        probe_ = std::make_unique<FolderProbe>(folder);
        LogNetworkFolder(folder, *network);
    }
    // A claim left by an earlier run is still a request.
    claim_left_behind_ = AnythingAt(claim_.Path());
    state_ = claim_left_behind_ ? State::Claimed : State::Idle;  // the first state, no move
}

void DroppedFile::RecordKeptFilesIn(const std::string& folder) {
    kept_ = KeptFileRecord(folder, public_path_, claim_.Path());
    if (kept_.Recalled()) {
        // A claim left behind is taken first all the same (or deleted, if it is the kept file
        // itself): only then does the kept file's turn come.
        if (state_ != State::Claimed) {
            Settle();
        }
    }
}

void DroppedFile::WatchFolder(std::function<void()> on_change) {
    watch_ = std::make_unique<FolderWatch>(public_path_, std::move(on_change));
}

// ---- Looking -------------------------------------------------------------------------------

bool DroppedFile::Present() {
    // On a network folder, a server that went away blocks no poll; the probe's check also makes
    // the client revalidate the folder with its server, so that a file made there since is seen
    // at once and not only when the client's cache of the folder expires.
    if (probe_ && !probe_->Answers()) {
        return false;
    }
    if (claim_.FolderBehind()) {
        claim_.SyncFolder();
    }
    if (state_ == State::Kept) {
        RetryDeletingKeptFile();
    }
    if (state_ == State::Claimed) {
        if (ClaimIsKeptFile()) {
            DeleteKeptClaim();  // carried out already: it only has to go
        } else if (AnythingAt(claim_.Path())) {
            return true;
        } else {
            Settle();  // the claim went (by hand): the public name is next
        }
    }
    const std::optional<FileIdentity> identity = NewRequest();
    if (!identity && OddThingAt(public_path_)) {
        LeaveOddThing();
        return false;
    }
    if (state_ == State::Blocked) {
        Settle();
    }
    // Where the last request came without a lease, this one most likely will too: it is
    // judged quiet before the caller acts on it (the board empties its labels first).
    return identity && (!MustBeQuiet(*identity) || quiet_.QuietLongEnough(*identity));
}

bool DroppedFile::MayRest() {
    // The change flag first: a file that comes after this poll raises it again.
    return watch_ && watch_->Watching() && !watch_->TakeChanged() && state_ == State::Idle &&
           !claim_.FolderBehind() && !AnythingAt(public_path_);
}

bool DroppedFile::MustBeQuiet(const FileIdentity& identity) const {
    // An empty file may be the first half of a writer that creates the file, closes it, and
    // opens it again to write (the kernel's SMB client does so).
    return !quiet_.LeasesWork() || identity.size == 0;
}

std::optional<FileIdentity> DroppedFile::NewRequest() const {
    std::optional<FileIdentity> identity = IdentityOf(public_path_);
    if (identity && kept_.Holds(*identity)) {
        return std::nullopt;
    }
    return identity;
}

// ---- Taking --------------------------------------------------------------------------------

std::string DroppedFile::Take(const BeforeDelete& before_delete) {
    return TakeAny(Finish::Delete, before_delete);
}

std::string DroppedFile::TakeAndHold() {
    return TakeAny(Finish::Hold, {});
}

std::string DroppedFile::TakeAny(Finish finish, const BeforeDelete& before_delete) {
    claim_.Drop();
    from_earlier_run_ = false;
    if (state_ == State::Claimed) {
        const std::optional<FileIdentity> identity = IdentityOf(claim_.Path());
        if (!AnythingAt(claim_.Path())) {
            Settle();
        } else if (!identity) {
            SetAside("it is no regular file");
        } else if (!kept_.Holds(*identity)) {
            try {
                std::string content = TakeClaim(finish, before_delete);
                troubles_.BusyEnded();
                return content;
            } catch (const FileInUse&) {
                if (!ClaimHeldTooLong()) {
                    throw;
                }
                SetAside("its writer has kept it open for " +
                         std::to_string(kMaxClaimBusyMillis / 1000) + " s");
            }
        }
    }
    if (!NewRequest()) {
        throw FileError("No request to take");
    }
    return TakePublic(finish, before_delete);
}

std::string DroppedFile::TakeClaim(Finish finish, const BeforeDelete& before_delete) {
    const std::unique_ptr<OpenFile> file = Open(Source::Claim);
    return ReadAndFinish(*file, Source::Claim, finish, before_delete);
}

std::string DroppedFile::TakePublic(Finish finish, const BeforeDelete& before_delete) {
    claim_left_behind_ = false;
    ClaimOutcome outcome;
    {
        const std::unique_ptr<OpenFile> file = Open(Source::Public);
        outcome = ClaimOpened(*file);
        if (outcome == ClaimOutcome::InPlace && state_ == State::Claimed && ClaimIsKeptFile()) {
            // Read in place, it would be a second file the folder keeps, and the record keeps
            // one: the carried-out claim would be taken again. It waits until the folder lets
            // the claim go (or lets it be claimed over).
            throw FileInUse();
        }
        if (outcome != ClaimOutcome::Superseded) {
            return ReadAndFinish(*file,
                                 outcome == ClaimOutcome::Claimed ? Source::Claim : Source::Public,
                                 finish, before_delete);
        }
    }
    // The private name holds a newer version than the one opened, which is closed now.
    return TakeClaim(finish, before_delete);
}

std::unique_ptr<OpenFile> DroppedFile::Open(Source source) {
    std::unique_ptr<OpenFile> file;
    try {
        file = std::make_unique<OpenFile>(PathOf(source), limit_, check_);
    } catch (const FileUnreadable& error) {
        if (source == Source::Claim) {
            SetAside(error.what());
        } else {
            SetAsideUnclaimed(error.what());
        }
        throw;
    } catch (const FileInUse&) {
        throw;
    } catch (const FileError& error) {
        if (source == Source::Claim) {
            ClaimFailed(IdentityOf(claim_.Path()).value_or(FileIdentity{}), error.what());
        }
        throw;
    }
    quiet_.LeaseGiven(file->Leased());
    if (source == Source::Public && (!file->Leased() || MustBeQuiet(file->Identity())) &&
        !quiet_.QuietLongEnough(file->Identity())) {
        throw FileInUse();
    }
    Notify(TakeStep::Opened);
    return file;
}

DroppedFile::ClaimOutcome DroppedFile::ClaimOpened(const OpenFile& file) {
    if (::rename(public_path_.c_str(), claim_.Path().c_str()) == 0) {
        MoveTo(State::Claimed);
        Notify(TakeStep::Claimed);
        // The writer may have replaced the file between our open and the rename.
        return file.IsSameFileAs(claim_.Path()) ? ClaimOutcome::Claimed : ClaimOutcome::Superseded;
    }
    if (errno == ENOENT) {
        throw FileError("The request went away before it could be taken");
    }
    if (!FolderRefusesRename(errno)) {
        throw SystemError::FromSyscall("rename", errno);
    }
    return ClaimOutcome::InPlace;
}

std::string DroppedFile::ReadAndFinish(OpenFile& file, Source source, Finish finish,
                                       const BeforeDelete& before_delete) {
    std::string content;
    try {
        file.ReadAll(content);
        Notify(TakeStep::Read);
    } catch (const std::exception& error) {
        if (source == Source::Claim) {
            ClaimFailed(file.Identity(), error.what());
        }
        throw;
    }
    if (!file.StillUndisturbed()) {
        // A writer opened this very file meanwhile; what it writes is read next time.
        throw FileInUse();
    }
    if (source == Source::Claim) {
        content = RequestOfClaim(std::move(content));
    }
    if (before_delete) {
        before_delete(content);
    }
    troubles_.Clear();
    quiet_.Restart();
    if (!from_earlier_run_) {
        ++tally_.taken;
    }
    if (source == Source::Claim && finish == Finish::Hold) {
        claim_.Hold(file);
        return content;
    }
    Delete(source, file);
    // A claim whose delete the folder refused is the kept file under the private name: it stays
    // Claimed, deleted at a later look (never taken again, nor after a restart). Were it Kept,
    // that state's look at the public name would find the next request there and forget it.
    if (source == Source::Claim && !ClaimIsKeptFile()) {
        Settle();
    }
    return content;
}

std::string DroppedFile::RequestOfClaim(std::string text) {
    from_earlier_run_ = claim_left_behind_;
    claim_left_behind_ = false;
    ClaimContent claim = ReadClaim(text);
    if (claim.kind == ClaimContent::Kind::CutShort) {
        SetAside("the rest of a request was cut short while it was written");
        throw FileError("The rest of a request was cut short");
    }
    if (claim.kind == ClaimContent::Kind::Rest) {
        return std::move(claim.request);
    }
    if (from_earlier_run_ && text.empty()) {
        SetAside("it was left by an earlier run, empty");
        throw FileError("An empty request was left by an earlier run");
    }
    return text;
}

void DroppedFile::CutDownTo(std::string_view rest) {
    claim_.CutDownTo(rest);
}

void DroppedFile::Release() {
    if (!claim_.Held()) {
        return;
    }
    const std::optional<FileIdentity> claimed = IdentityOf(claim_.Path());
    if (claim_.Delete() == HeldClaim::Deleted::Refused) {
        // Carried out, but the folder keeps it: it is the kept file now, never carried out
        // again (after a restart neither), and its delete is retried at each poll.
        if (claimed) {
            Keep(*claimed);
        }
        ++tally_.kept;
        return;
    }
    Settle();
}

void DroppedFile::Delete(Source source, OpenFile& file) {
    const std::string& path = PathOf(source);
    // Read in place, the name may meanwhile name a newer request: that one stays.
    if (!file.IsSameFileAs(path)) {
        return;
    }
    if (network_) {
        // A file server deletes a file that we still have open only at our close: closed first,
        // so that a file still there after the delete is one that the server kept. (No lease is
        // given there, which the close would give up.)
        file.Close();
    }
    std::string failure;
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) {
            return;
        }
        failure = SystemErrorText(errno);
    } else if (const std::optional<FileIdentity> now = IdentityOf(path);
               !network_ || !now || !now->SameVersion(file.Identity())) {
        return;
    } else {
        // A file server may report the delete done and keep the file all the same (Samba,
        // when its delete on close fails): only the file gone counts.
        failure = "the file server reported it deleted, but it is still there";
    }
    if (const std::optional<FileIdentity> now = IdentityOf(path)) {
        Keep(*now);
    }
    ++tally_.kept;
    LogLine("cannot delete \"" + path + "\" (" + failure +
            "); it is not taken again until it changes");
}

void DroppedFile::Settle() {
    MoveTo(kept_.Known() ? State::Kept : State::Idle);
}

void DroppedFile::MoveTo(State next) {
    if (!MoveAllowed(state_, next)) {
        // A fault of ours: caught in debug builds; a running display logs it, stays where it
        // is and goes on.
        assert(false && "a move the channel does not make");
        LogLine("internal: the request channel of \"" + public_path_ + "\" was to move from " +
                std::to_string(int(state_)) + " to " + std::to_string(int(next)) +
                ", which it never does; it stays");
        return;
    }
    state_ = next;
}

void DroppedFile::Notify(TakeStep step) const {
    if (after_step_) {
        after_step_(step);
    }
}

}  // namespace platform
