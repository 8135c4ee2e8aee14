#include "platform/dropped_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <string>

#include "platform/log.h"

namespace platform {
namespace {

bool AnythingAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Something that is no regular file (a FIFO, a folder, a device, a socket, or a link to one)
// stands at the path: it can never be read as a request.
bool OddThingAt(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// The errors by which a folder refuses to let us rename in it; the file is then read in place.
// Any other error (ENOENT above all: the request went away) is no reason to read in place.
bool FolderRefusesRename(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == EBUSY || error == EXDEV;
}

// The text of an error for the log.
std::string WhatFailed(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        return known.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

DroppedFile::DroppedFile(const std::string& path, ReadLimit limit, const Clock& clock,
                         WriterCheck check, TakeObserver after_step)
    : public_path_(path),
      private_path_(HiddenNameBeside(public_path_, ".infoscreen-taken")),
      refused_path_(HiddenNameBeside(public_path_, ".infoscreen-refused")),
      limit_(limit),
      clock_(clock),
      check_(check),
      leases_work_(check == WriterCheck::Lease),
      after_step_(std::move(after_step)) {
    // A claim left unfinished by an earlier run is still a request.
    claim_pending_ = AnythingAt(private_path_);
}

void DroppedFile::KeepHandledRecordIn(const std::string& folder) {
    record_ = HandledRecord(folder, public_path_);
    handled_ = record_.Recalled();
}

void DroppedFile::SetHandled(std::optional<FileIdentity> identity) {
    if (identity) {
        record_.Record(*identity);
    } else if (handled_) {
        record_.Clear();
    }
    handled_ = identity;
}

bool DroppedFile::Pending(const std::string& path) const {
    return PendingIdentity(path).has_value();
}

std::optional<FileIdentity> DroppedFile::PendingIdentity(const std::string& path) const {
    FileIdentity identity;
    if (!IdentityOf(path, identity) || (handled_ && handled_->SameVersion(identity))) {
        return std::nullopt;
    }
    return identity;
}

void DroppedFile::WatchFolder(std::function<void()> news) {
    watch_ = std::make_unique<FolderWatch>(public_path_, std::move(news));
}

bool DroppedFile::MayRest() {
    // The news first: a file that comes after this look is told again.
    return watch_ && watch_->Watching() && !watch_->TakeNews() && Idle();
}

bool DroppedFile::Idle() const {
    return !claim_pending_ && !handled_ && !AnythingAt(public_path_);
}

bool DroppedFile::Present() {
    RetryDeletingKeptFile();
    if (claim_pending_ && AnythingAt(private_path_)) {
        return true;
    }
    const std::optional<FileIdentity> identity = PendingIdentity(public_path_);
    if (!identity && OddThingAt(public_path_)) {
        SetAsideOddThing();
        return false;
    }
    odd_thing_left_ = false;
    // Where the last request came without a lease, this one most likely will too: it is
    // judged quiet before the caller acts on it (the board empties its labels first).
    return identity && (leases_work_ || QuietLongEnough(*identity));
}

void DroppedFile::RetryDeletingKeptFile() {
    if (!handled_ || claim_pending_) {
        return;
    }
    FileIdentity now;
    if (!IdentityOf(public_path_, now) || !now.SameVersion(*handled_)) {
        SetHandled(std::nullopt);  // gone, or changed: a new request
        return;
    }
    if (::renameat2(AT_FDCWD, public_path_.c_str(), AT_FDCWD, private_path_.c_str(),
                    RENAME_NOREPLACE) != 0) {
        return;  // the folder still refuses
    }
    FileIdentity claimed;
    if (IdentityOf(private_path_, claimed) && claimed.SameVersion(*handled_)) {
        ::unlink(private_path_.c_str());
    } else {
        claim_pending_ = true;  // a newer request took its place: taken at the next call
    }
    SetHandled(std::nullopt);
}

std::string DroppedFile::Take() {
    if (claim_pending_) {
        FileIdentity identity;
        if (!AnythingAt(private_path_)) {
            claim_pending_ = false;
        } else if (!IdentityOf(private_path_, identity)) {
            SetAside("it is no regular file");
        } else if (!(handled_ && handled_->SameVersion(identity))) {
            try {
                std::string content = TakeClaimed();
                claim_busy_since_.reset();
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
    if (!Pending(public_path_)) {
        throw FileError("No request to take");
    }
    return TakePublic();
}

std::string DroppedFile::TakeClaimed() {
    std::optional<OpenFile> file;
    Open(private_path_, true, file);
    return ReadAndFinish(*file, true);
}

std::string DroppedFile::TakePublic() {
    Claim claim;
    {
        std::optional<OpenFile> file;
        Open(public_path_, false, file);
        claim = ClaimOpened(*file);
        if (claim != Claim::Superseded) {
            return ReadAndFinish(*file, claim == Claim::Claimed);
        }
    }
    // The private name holds a newer version than the one opened, which is closed now.
    return TakeClaimed();
}

void DroppedFile::Open(const std::string& source, bool claimed, std::optional<OpenFile>& file) {
    try {
        file.emplace(source, limit_, check_);
    } catch (const FileRefused& error) {
        if (claimed) {
            SetAside(error.what());
        } else {
            SetAsideUnclaimed(error.what());
        }
        throw;
    } catch (const FileInUse&) {
        throw;
    } catch (const FileError& error) {
        if (claimed) {
            FileIdentity identity;
            IdentityOf(source, identity);
            ClaimFailed(identity, error.what());
        }
        throw;
    }
    leases_work_ = file->Leased();
    if (!claimed && !file->Leased() && !QuietLongEnough(file->Identity())) {
        throw FileInUse();
    }
    Notify(TakeStep::Opened);
}

DroppedFile::Claim DroppedFile::ClaimOpened(const OpenFile& file) {
    if (::rename(public_path_.c_str(), private_path_.c_str()) == 0) {
        claim_pending_ = true;
        Notify(TakeStep::Claimed);
        // The writer may have replaced the file between our open and the rename.
        return file.IsSameFileAs(private_path_) ? Claim::Claimed : Claim::Superseded;
    }
    if (errno == ENOENT) {
        throw FileError("The request went away before it could be taken");
    }
    if (!FolderRefusesRename(errno)) {
        throw FileError(SystemErrorText(errno));
    }
    return Claim::InPlace;
}

std::string DroppedFile::ReadAndFinish(OpenFile& file, bool claimed) {
    std::string content;
    try {
        file.ReadAll(content);
        Notify(TakeStep::Read);
    } catch (...) {
        if (claimed) {
            ClaimFailed(file.Identity(), WhatFailed(std::current_exception()));
        }
        throw;
    }
    if (!file.StillUndisturbed()) {
        // A writer opened this very file meanwhile; what it writes is read next time.
        throw FileInUse();
    }
    Delete(claimed ? private_path_ : public_path_, file);
    if (claimed) {
        claim_pending_ = false;
    }
    failing_.reset();
    failures_ = 0;
    last_look_.reset();
    ++tally_.taken;
    return content;
}

bool DroppedFile::ClaimHeldTooLong() {
    const Millis now = clock_.Now();
    if (!claim_busy_since_) {
        claim_busy_since_ = now;
    }
    // Only a newer request waiting behind it makes the wait too long.
    if (now - *claim_busy_since_ < kMaxClaimBusyMillis || !Pending(public_path_)) {
        return false;
    }
    claim_busy_since_.reset();
    return true;
}

bool DroppedFile::QuietLongEnough(const FileIdentity& identity) {
    const Millis now = clock_.Now();
    if (!last_look_ || !last_look_->SameVersion(identity)) {
        last_look_ = identity;
        last_look_at_ = now;
        return false;
    }
    return now - last_look_at_ >= kQuietMillis;
}

void DroppedFile::ClaimFailed(const FileIdentity& identity, const std::string& reason) {
    if (failing_ && failing_->SameFile(identity)) {
        ++failures_;
    } else {
        failing_ = identity;
        failures_ = 1;
    }
    if (failures_ >= kMaxClaimFailures) {
        SetAside(reason);
        return;
    }
    // Back under its public name while that is free, so that the request is not held up in a
    // name only we know; otherwise the claim is taken first at the next call.
    if (::renameat2(AT_FDCWD, private_path_.c_str(), AT_FDCWD, public_path_.c_str(),
                    RENAME_NOREPLACE) == 0) {
        claim_pending_ = false;
    }
}

void DroppedFile::SetAsideUnclaimed(const std::string& reason) {
    if (::renameat2(AT_FDCWD, public_path_.c_str(), AT_FDCWD, private_path_.c_str(),
                    RENAME_NOREPLACE) == 0) {
        claim_pending_ = true;
        SetAside(reason);
        return;
    }
    // The folder keeps it: said once, and left alone until it changes.
    FileIdentity identity;
    if (IdentityOf(public_path_, identity)) {
        SetHandled(identity);
    }
    LogLine("cannot read the request \"" + public_path_ + "\" (" + reason +
            ") nor set it aside; it is not tried again until it changes");
}

void DroppedFile::SetAsideOddThing() {
    if (odd_thing_left_) {
        return;  // the folder keeps it; said once
    }
    // Set aside at once, so that the writer's next rename into place succeeds (it could not
    // replace a folder).
    if (::renameat2(AT_FDCWD, public_path_.c_str(), AT_FDCWD, private_path_.c_str(),
                    RENAME_NOREPLACE) == 0) {
        claim_pending_ = true;
        SetAside("it is no regular file");
        return;
    }
    odd_thing_left_ = true;
    LogLine("\"" + public_path_ + "\" is no regular file and cannot be set aside (" +
            SystemErrorText(errno) + "); no request is taken until it is removed");
}

void DroppedFile::SetAside(const std::string& reason) {
    failing_.reset();
    failures_ = 0;
    bool gone = ::rename(private_path_.c_str(), refused_path_.c_str()) == 0;
    if (!gone && (errno == EISDIR || errno == ENOTDIR || errno == ENOTEMPTY || errno == EEXIST)) {
        // A folder meets what was set aside before under the one refused name (or the other way
        // round): the older one goes.
        std::error_code ignored;
        std::filesystem::remove_all(refused_path_, ignored);
        gone = ::rename(private_path_.c_str(), refused_path_.c_str()) == 0;
    }
    if (gone || ::unlink(private_path_.c_str()) == 0 || errno == ENOENT) {
        claim_pending_ = false;
        ++tally_.set_aside;
        LogLine("set a request aside as \"" + refused_path_ + "\": " + reason);
        return;
    }
    LogLine("cannot set the request \"" + private_path_ + "\" aside: " + SystemErrorText(errno));
}

void DroppedFile::PutBack(const std::string& content) {
    const std::string temporary = HiddenNameBeside(public_path_, ".infoscreen-put-back");
    int error = WriteNewFile(temporary, content);
    // Under the private name it is taken before any newer request, at the next start too.
    if (error == 0 && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, private_path_.c_str(),
                                  RENAME_NOREPLACE) == 0) {
        claim_pending_ = true;
        return;
    }
    if (error == 0 && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, public_path_.c_str(),
                                  RENAME_NOREPLACE) == 0) {
        return;
    }
    if (error == 0) {
        error = errno;
    }
    if (error != kNoRegularFile) {
        ::unlink(temporary.c_str());
    }
    LogLine("cannot put the rest of a request back as \"" + private_path_ + "\" (" +
            WriteErrorText(error) + "); it was: " + content);
}

void DroppedFile::Delete(const std::string& path, const OpenFile& file) {
    // Read in place, the name may meanwhile name a newer request: that one stays.
    if (!file.IsSameFileAs(path)) {
        return;
    }
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) {
        return;
    }
    const int error = errno;
    FileIdentity now;
    if (IdentityOf(path, now)) {
        SetHandled(now);
    }
    ++tally_.undeletable;
    LogLine("cannot delete \"" + path + "\" (" + SystemErrorText(error) +
            "); it is not taken again until it changes");
}

void DroppedFile::Notify(TakeStep step) const {
    if (after_step_) {
        after_step_(step);
    }
}

}  // namespace platform
