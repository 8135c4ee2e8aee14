#include "platform/requests/held_claim.h"

#include <cerrno>

#include "platform/requests/claim_text.h"
#include "platform/system/files.h"
#include "platform/system/log.h"

namespace platform {

void HeldClaim::Hold(const RequestFile& file) {
    // The claim is the request now: on the disk, under its private name, before anything of
    // it is carried out.
    try {
        file.Sync();
        disk_.SyncFolderOf(path_);
        hold_failure_.Succeeded();
    } catch (const FileError& error) {
        hold_failure_.Failed("cannot put the claim \"" + path_ + "\" on the disk (" + error.what() +
                             "); a power cut may lose it");
    }
}

void HeldClaim::CutDownTo(std::string_view rest) {
    try {
        disk_.ReplaceWholeFile(path_, FramedRest(rest));
        cut_failure_.Succeeded();
    } catch (const FileError& error) {
        cut_failure_.Failed("cannot cut the claim \"" + path_ + "\" down to what is left (" +
                            error.what() +
                            "); after a restart it is carried out from an earlier step");
    }
}

HeldClaim::Deleted HeldClaim::Delete() {
    std::string failure;
    if (const std::optional<SystemError> error = disk_.Unlink(path_);
        error && error->ErrorNumber() != ENOENT) {
        failure = error->what();
    } else if (disk_.AnythingAt(path_)) {
        // Only this program writes the private name: a file server that reported the delete
        // done kept the file all the same (Samba, when its delete on close fails).
        failure = "the file server reported it deleted, but it is still there";
    }
    if (!failure.empty()) {
        delete_failure_.Failed("cannot delete \"" + path_ + "\" (" + failure +
                               "); retried, and it is not carried out again");
        return Deleted::Refused;
    }
    delete_failure_.Succeeded();
    // Until the folder is on the disk, a power cut could bring the claim back.
    folder_behind_ = true;
    SyncFolder();
    return Deleted::Yes;
}

void HeldClaim::SyncFolder() {
    try {
        disk_.SyncFolderOf(path_);
        folder_behind_ = false;
        sync_failure_.Succeeded();
    } catch (const FileError& error) {
        sync_failure_.Failed("cannot sync the folder of \"" + path_ + "\" (" + error.what() +
                             "); retried, and until then a power cut may bring a finished "
                             "request back");
    }
}

}  // namespace platform
