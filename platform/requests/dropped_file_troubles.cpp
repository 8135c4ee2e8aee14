#include "platform/requests/dropped_file.h"

#include <stdio.h>

#include <cerrno>
#include <string>

#include "platform/system/log.h"

// What the request channel does when a request cannot be taken as it should: a claim that
// fails or is held up, what is set aside, and the file that the folder keeps.

namespace platform {
namespace {

// RenameIfFree, where a folder that refuses is one more reason why not.
bool MovedIfFree(const std::string& from, const std::string& to) {
    try {
        return RenameIfFree(from, to) == RenameOutcome::Renamed;
    } catch (const FileError&) {
        return false;
    }
}

// Moves what stands at the public name to the private one, which only this program writes:
// where the file system cannot rename without replacing (NFS), a plain rename while nothing
// stands there. Throws FileError when the folder refuses.
bool MovedToPrivateName(const std::string& from, const std::string& to) {
    try {
        return RenameIfFree(from, to) == RenameOutcome::Renamed;
    } catch (const NoReplaceUnsupported&) {
        if (AnythingAt(to)) {
            return false;
        }
        if (::rename(from.c_str(), to.c_str()) != 0) {
            if (errno == ENOENT) {
                return false;
            }
            throw SystemError::FromSyscall("rename", errno);
        }
        return true;
    }
}

}  // namespace

// ---- Failing -------------------------------------------------------------------------------

void DroppedFile::ClaimFailed(const FileIdentity& identity, const std::string& reason) {
    if (troubles_.TakeFailed(identity)) {
        SetAside(reason);
        return;
    }
    // Back under its public name while that is free, so that the request is not held up in a
    // name only we know; otherwise the claim is taken first at the next call.
    if (MovedIfFree(claim_.Path(), public_path_)) {
        Settle();
    }
}

bool DroppedFile::ClaimHeldTooLong() {
    // Only a newer request waiting behind it makes the wait too long.
    if (!troubles_.BusyTooLong(clock_.Now()) || !NewRequest()) {
        return false;
    }
    troubles_.BusyEnded();
    return true;
}

void DroppedFile::SetAside(const std::string& reason) {
    troubles_.Clear();
    if (aside_.Put(claim_.Path(), reason) == SetAsidePlace::Outcome::Gone) {
        Settle();
        ++tally_.set_aside;
    }
}

void DroppedFile::SetAsideUnclaimed(const std::string& reason) {
    bool moved = false;
    try {
        moved = MovedToPrivateName(public_path_, claim_.Path());
    } catch (const FileError&) {
        // the folder keeps it
    }
    if (moved) {
        MoveTo(State::Claimed);
        SetAside(reason);
        return;
    }
    // The folder keeps it: logged once, and left alone until it changes.
    if (const std::optional<FileIdentity> identity = IdentityOf(public_path_)) {
        Keep(*identity);
    }
    LogLine("cannot read the request \"" + public_path_ + "\" (" + reason +
            ") nor set it aside; it is not tried again until it changes");
}

void DroppedFile::LeaveOddThing() {
    // Only what was taken as a request is ever moved: a folder at the path (a typo in the
    // settings, a path cut short at a folder) or a FIFO is the site's, not ours. Logged once.
    if (state_ != State::Idle) {
        return;
    }
    MoveTo(State::Blocked);
    LogLine("\"" + public_path_ +
            "\" is no regular file (a folder, FIFO, device or socket): it is left alone, and "
            "no request is taken there while it stands");
}

// ---- Kept files ----------------------------------------------------------------------------

void DroppedFile::Keep(const FileIdentity& identity) {
    kept_.Record(identity);
    if (state_ != State::Claimed) {
        MoveTo(State::Kept);
    }
}

void DroppedFile::Forget() {
    if (!kept_.Known()) {
        return;
    }
    kept_.Clear();
    if (state_ == State::Kept) {
        MoveTo(State::Idle);
    }
}

void DroppedFile::RetryDeletingKeptFile() {
    const std::optional<FileIdentity> now = IdentityOf(public_path_);
    if (!now || !kept_.Holds(*now)) {
        Forget();  // gone, or changed: a new request
        return;
    }
    try {
        if (!MovedToPrivateName(public_path_, claim_.Path())) {
            return;
        }
    } catch (const FileError&) {
        return;  // the folder still refuses
    }
    MoveTo(State::Claimed);
    if (ClaimIsKeptFile()) {
        DeleteKeptClaim();
    } else {
        Forget();  // a newer request took its place: taken at the next call
    }
}

bool DroppedFile::ClaimIsKeptFile() const {
    const std::optional<FileIdentity> claimed = IdentityOf(claim_.Path());
    return claimed && kept_.Holds(*claimed);
}

void DroppedFile::DeleteKeptClaim() {
    // While the folder refuses, it stays the kept file, in the record too: never carried out
    // again, and deleted at a later look; a newer request at the public name replaces it when
    // it is claimed.
    if (claim_.Delete() == HeldClaim::Deleted::Yes) {
        Forget();
        Settle();
    }
}

}  // namespace platform
