#include "platform/requests/channel_files.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/requests/claim_text.h"
#include "platform/system/log.h"

namespace platform {
namespace {

using channel::Name;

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

// Moves what stands at `from` to `to` while nothing stands there. Where the file system cannot
// rename without replacing (NFS), a plain rename while nothing stands there: only this program
// writes the private name.
channel::Done MoveIfFree(ChannelDisk& disk, const std::string& from, const std::string& to) {
    try {
        return disk.RenameIfFree(from, to) == RenameOutcome::Renamed ? channel::Done::Yes
                                                                     : channel::Done::Refused;
    } catch (const NoReplaceUnsupported&) {
        if (disk.AnythingAt(to) || disk.Rename(from, to)) {
            return channel::Done::Refused;
        }
        return channel::Done::Yes;
    } catch (const FileError&) {
        return channel::Done::Refused;  // the folder refuses
    }
}

std::string AsideReason(channel::Aside why, const std::string& failure) {
    switch (why) {
        case channel::Aside::NotRegular:
            return "it is no regular file";
        case channel::Aside::BusyTooLong:
            return "its writer has kept it open for " + std::to_string(kMaxClaimBusyMillis / 1000) +
                   " s";
        case channel::Aside::CutShort:
            return "the rest of a request was cut short while it was written";
        case channel::Aside::EmptyLeftBehind:
            return "it was left by an earlier run, empty";
        case channel::Aside::Unreadable:
        case channel::Aside::FailedTooOften:
            break;
    }
    return failure;
}

}  // namespace

ChannelFiles::ChannelFiles(const std::string& path, ReadLimit limit, const Clock& clock,
                           WriterCheck check, ChannelDisk& disk)
    : public_path_(path),
      disk_(disk),
      claim_(HiddenNameBeside(public_path_, ".infoscreen-taken"), disk),
      aside_(public_path_, disk),
      limit_(limit),
      clock_(clock),
      check_(check),
      kept_("", "", "", disk),
      quiet_(clock, check == WriterCheck::Lease) {
    // On a network file system a lease sees only this machine's writers: the quiet rule holds
    // for every request.
    const std::string folder = std::filesystem::path(AbsolutePath(public_path_)).parent_path();
    if (const std::optional<std::string> network = disk_.NetworkFileSystemOf(folder)) {
        check_ = WriterCheck::NoLease;
        quiet_.LeaseGiven(false);
        network_ = true;
        probe_ = disk_.ProbeFor(folder);
        LogNetworkFolder(folder, *network);
    }
}

bool ChannelFiles::RecordKeptFilesIn(const std::string& folder) {
    kept_ = KeptFileRecord(folder, public_path_, claim_.Path(), disk_);
    return kept_.Recalled().has_value();
}

// ---- Looking -------------------------------------------------------------------------------

bool ChannelFiles::Answers() {
    // The probe's check also makes a network client revalidate the folder with its server, so
    // that a file made there since is seen at once and not only when its cache expires.
    if (probe_ && !probe_->Answers()) {
        return false;
    }
    if (claim_.FolderBehind()) {
        claim_.SyncFolder();
    }
    return true;
}

channel::Found ChannelFiles::Look(Name name) {
    const std::string& path = PathOf(name);
    const std::optional<FileIdentity> identity = disk_.IdentityOf(path);
    if (name == Name::Public) {
        public_seen_ = identity;
    }
    if (identity) {
        return kept_.Holds(*identity) ? channel::Found::KeptFile : channel::Found::Request;
    }
    // At the private name, even a dangling link is something to set aside.
    const bool odd = name == Name::Claim ? disk_.AnythingAt(path) : disk_.OddThingAt(path);
    return odd ? channel::Found::OddThing : channel::Found::Nothing;
}

bool ChannelFiles::Quiet() {
    // Where the last request came without a lease, this one most likely will too: it is judged
    // quiet before the caller acts on it (the board empties its labels first).
    return public_seen_ && (!MustBeQuiet(*public_seen_) || quiet_.QuietLongEnough(*public_seen_));
}

bool ChannelFiles::MustBeQuiet(const FileIdentity& identity) const {
    // An empty file may be the first half of a writer that creates the file, closes it, and
    // opens it again to write (the kernel's SMB client does so).
    return !quiet_.LeasesWork() || identity.size == 0;
}

// ---- Taking --------------------------------------------------------------------------------

void ChannelFiles::BeginTake(const BeforeDelete* before_delete) {
    before_delete_ = before_delete;
    open_.reset();
    content_.clear();
    failure_ = nullptr;
    failure_text_.clear();
}

std::string ChannelFiles::EndTake() {
    open_.reset();
    before_delete_ = nullptr;
    return std::move(content_);
}

void ChannelFiles::ThrowFailure() {
    open_.reset();
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    throw FileError(failure_text_.empty() ? "The request cannot be taken" : failure_text_);
}

void ChannelFiles::Failing(std::exception_ptr error, const std::string& text) {
    failure_ = std::move(error);
    failure_text_ = text;
}

channel::Opened ChannelFiles::Open(Name name) {
    open_.reset();
    opened_ = name;
    try {
        open_ = disk_.Open(PathOf(name), limit_, check_);
    } catch (const FileInUse&) {
        return name == Name::Claim && ClaimHeldTooLong() ? channel::Opened::BusyTooLong
                                                         : channel::Opened::Busy;
    } catch (const FileUnreadable& error) {
        Failing(std::current_exception(), error.what());
        return channel::Opened::Unreadable;
    } catch (const FileError& error) {
        Failing(std::current_exception(), error.what());
        if (name == Name::Claim &&
            troubles_.TakeFailed(disk_.IdentityOf(claim_.Path()).value_or(FileIdentity{}))) {
            return channel::Opened::FailedTooOften;
        }
        return channel::Opened::Failed;
    }
    quiet_.LeaseGiven(open_->Leased());
    if (name == Name::Public && (!open_->Leased() || MustBeQuiet(open_->Identity())) &&
        !quiet_.QuietLongEnough(open_->Identity())) {
        open_.reset();
        return channel::Opened::Busy;
    }
    return channel::Opened::Yes;
}

channel::Claimed ChannelFiles::ClaimOpened() {
    const std::optional<SystemError> failed = disk_.Rename(public_path_, claim_.Path());
    if (!failed) {
        // The writer may have replaced the file between our open and the rename.
        if (open_->IsSameFileAs(claim_.Path())) {
            opened_ = Name::Claim;
            return channel::Claimed::Yes;
        }
        open_.reset();
        return channel::Claimed::Superseded;
    }
    if (failed->ErrorNumber() == ENOENT) {
        Failing(nullptr, "The request went away before it could be taken");
        return channel::Claimed::Gone;
    }
    if (!FolderRefusesRename(failed->ErrorNumber())) {
        Failing(std::make_exception_ptr(*failed), failed->what());
        return channel::Claimed::Failed;
    }
    return channel::Claimed::InPlace;
}

channel::Read ChannelFiles::ReadOpened() {
    try {
        content_ = open_->ReadAll();
    } catch (const std::exception& error) {
        Failing(std::current_exception(), error.what());
        return opened_ == Name::Claim && troubles_.TakeFailed(open_->Identity())
                   ? channel::Read::FailedTooOften
                   : channel::Read::Failed;
    }
    if (!open_->StillUndisturbed()) {
        // A writer opened this very file meanwhile; what it writes is read next time.
        return opened_ == Name::Claim && ClaimHeldTooLong() ? channel::Read::BusyTooLong
                                                            : channel::Read::Disturbed;
    }
    if (opened_ == Name::Claim) {
        // A rest that CutDownTo wrote loses its frame.
        ClaimContent claim = ReadClaim(content_);
        if (claim.kind == ClaimContent::Kind::CutShort) {
            return channel::Read::CutShort;
        }
        if (claim.kind == ClaimContent::Kind::Rest) {
            content_ = std::move(claim.request);
            return channel::Read::Rest;
        }
    }
    return content_.empty() ? channel::Read::Empty : channel::Read::Request;
}

bool ChannelFiles::HandOver(bool from_earlier_run) {
    if (before_delete_ && *before_delete_) {
        try {
            (*before_delete_)(content_);
        } catch (...) {
            Failing(std::current_exception(), "");
            return false;
        }
    }
    troubles_.Clear();
    troubles_.BusyEnded();
    quiet_.Restart();
    if (!from_earlier_run) {
        ++tally_.taken;
    }
    return true;
}

void ChannelFiles::Hold() {
    claim_.Hold(*open_);
}

channel::Done ChannelFiles::Delete(Name name) {
    if (open_ && opened_ == name) {
        return DeleteOpened();
    }
    return claim_.Delete() == HeldClaim::Deleted::Yes ? channel::Done::Yes : channel::Done::Refused;
}

channel::Done ChannelFiles::DeleteOpened() {
    const std::string& path = PathOf(opened_);
    // Read in place, the name may meanwhile name a newer request: that one stays.
    if (!open_->IsSameFileAs(path)) {
        return channel::Done::Yes;
    }
    if (network_) {
        // A file server deletes a file that we still have open only at our close: closed first,
        // so that a file still there after the delete is one that the server kept. (No lease is
        // given there, which the close would give up.)
        open_->Close();
    }
    std::string failure;
    if (const std::optional<SystemError> error = disk_.Unlink(path)) {
        if (error->ErrorNumber() == ENOENT) {
            return channel::Done::Yes;
        }
        failure = error->what();
    } else if (const std::optional<FileIdentity> now = disk_.IdentityOf(path);
               !network_ || !now || !now->SameVersion(open_->Identity())) {
        return channel::Done::Yes;
    } else {
        // A file server may report the delete done and keep the file all the same (Samba,
        // when its delete on close fails): only the file gone counts.
        failure = "the file server reported it deleted, but it is still there";
    }
    LogLine("cannot delete \"" + path + "\" (" + failure +
            "); it is not taken again until it changes");
    return channel::Done::Refused;
}

// ---- Failing -------------------------------------------------------------------------------

bool ChannelFiles::ClaimHeldTooLong() {
    // Only a newer request waiting behind it makes the wait too long.
    const std::optional<FileIdentity> waiting = disk_.IdentityOf(public_path_);
    if (!troubles_.BusyTooLong(clock_.Now()) || !waiting || kept_.Holds(*waiting)) {
        return false;
    }
    troubles_.BusyEnded();
    return true;
}

channel::Done ChannelFiles::MoveToClaim() {
    return MoveIfFree(disk_, public_path_, claim_.Path());
}

channel::Done ChannelFiles::MoveBackToPublic() {
    try {
        return disk_.RenameIfFree(claim_.Path(), public_path_) == RenameOutcome::Renamed
                   ? channel::Done::Yes
                   : channel::Done::Refused;
    } catch (const FileError&) {
        return channel::Done::Refused;
    }
}

channel::Done ChannelFiles::SetAside(channel::Aside why) {
    troubles_.Clear();
    if (why == channel::Aside::CutShort) {
        Failing(std::make_exception_ptr(FileError("The rest of a request was cut short")), "");
    } else if (why == channel::Aside::EmptyLeftBehind) {
        Failing(std::make_exception_ptr(FileError("An empty request was left by an earlier run")),
                "");
    }
    if (aside_.Put(claim_.Path(), AsideReason(why, failure_text_)) ==
        SetAsidePlace::Outcome::Gone) {
        ++tally_.set_aside;
        return channel::Done::Yes;
    }
    return channel::Done::Refused;
}

// ---- Kept files ----------------------------------------------------------------------------

void ChannelFiles::Keep(Name name) {
    if (const std::optional<FileIdentity> identity = disk_.IdentityOf(PathOf(name))) {
        kept_.Record(*identity);
    }
    ++tally_.kept;
}

void ChannelFiles::KeepUnreadable() {
    if (const std::optional<FileIdentity> identity = disk_.IdentityOf(public_path_)) {
        kept_.Record(*identity);
    }
    LogLine("cannot read the request \"" + public_path_ + "\" (" + failure_text_ +
            ") nor set it aside; it is not tried again until it changes");
}

void ChannelFiles::Forget() {
    if (kept_.Known()) {
        kept_.Clear();
    }
}

void ChannelFiles::Tell(channel::Notice notice) {
    switch (notice) {
        case channel::Notice::OddThing:
            LogLine("\"" + public_path_ +
                    "\" is no regular file (a folder, FIFO, device or socket): it is left alone, "
                    "and no request is taken there while it stands");
            return;
        case channel::Notice::MoveRefused:
            LogLine("internal: the request channel of \"" + public_path_ +
                    "\" was to make a move that it never makes; it stays where it is");
            return;
    }
}

}  // namespace platform
