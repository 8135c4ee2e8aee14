#include "platform/dropped_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/open_file.h"

namespace platform {
namespace {

std::string PrivateNameFor(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".infoscreen-taken";
}

}  // namespace

DroppedFile::DroppedFile(const std::string& path, WriterCheck check)
    : public_path_(NativePath(path)), private_path_(PrivateNameFor(public_path_)), check_(check) {
    // A claim left unfinished by an earlier run is still a request.
    claim_pending_ = IsFile(private_path_);
}

bool DroppedFile::Present() const {
    return (claim_pending_ && IsFile(private_path_)) || IsFile(public_path_);
}

std::string DroppedFile::Take() {
    if (claim_pending_) {
        if (IsFile(private_path_)) {
            return TakeFrom(private_path_, true);
        }
        claim_pending_ = false;
    }
    return TakeFrom(public_path_, false);
}

std::string DroppedFile::TakeFrom(const std::string& source, bool claimed) {
    OpenFile file(source, check_);
    Notify(Step::Opened);
    if (!claimed) {
        if (::rename(public_path_.c_str(), private_path_.c_str()) == 0) {
            claimed = true;
            claim_pending_ = true;
            Notify(Step::Claimed);
            if (!file.IsSameFileAs(private_path_)) {
                // The writer replaced the file between our open and the rename: the private
                // name now holds its newer version, which supersedes the one we opened.
                return TakeFrom(private_path_, true);
            }
        }
        // Otherwise the folder refuses the rename: read and delete in place.
    }
    std::string content;
    try {
        content = file.ReadAll();
    } catch (const FileError&) {
        if (claimed && ::renameat2(AT_FDCWD, private_path_.c_str(), AT_FDCWD, public_path_.c_str(),
                                   RENAME_NOREPLACE) == 0) {
            claim_pending_ = false;
        }
        throw;
    }
    Notify(Step::Read);
    if (!file.StillUndisturbed()) {
        // A writer opened this very file meanwhile; what it writes is read next time.
        throw FileInUse();
    }
    ::unlink(claimed ? private_path_.c_str() : public_path_.c_str());
    if (claimed) {
        claim_pending_ = false;
    }
    return content;
}

void DroppedFile::Notify(Step step) const {
    if (after_step) {
        after_step(step);
    }
}

}  // namespace platform
