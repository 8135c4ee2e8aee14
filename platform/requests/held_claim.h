#pragma once

#include <string>
#include <string_view>

#include "platform/requests/channel_disk.h"
#include "platform/system/log.h"

namespace platform {

// The file of a claimed request under its private name, as the request channel (DroppedFile)
// holds it: put on the disk before any of it is carried out, cut down to what is left after
// each step, deleted once done, the folder synced so that a power cut does not bring it back.
// Failures are logged once and retried by the channel; the channel makes every decision.
class HeldClaim {
  public:
    explicit HeldClaim(std::string path, ChannelDisk& disk = SystemDisk())
        : path_(std::move(path)), disk_(disk) {}

    const std::string& Path() const { return path_; }

    // The claim, open as `file`, is the request now: synced with its folder (a failure is
    // logged once until a hold succeeds: a power cut may then lose it).
    void Hold(const RequestFile& file);
    // The held claim stands for `rest` only from now on: written whole beside it, synced,
    // renamed over it, the folder synced. A failure is logged once until a cut succeeds (a full
    // disk fails at every sound of a call); the claim keeps what it had.
    void CutDownTo(std::string_view rest);
    // Deletes the claim (none there counts as deleted) and syncs its folder; the folder may
    // refuse (logged once until a delete succeeds). A failed sync is retried by SyncFolder.
    enum class Deleted { Yes, Refused };
    [[nodiscard]] Deleted Delete();
    // True while a delete is not yet on the disk.
    bool FolderBehind() const { return folder_behind_; }
    // Syncs the folder; a failure is logged once and left for the next call.
    void SyncFolder();

  private:
    std::string path_;
    ChannelDisk& disk_;
    bool folder_behind_ = false;
    RetriedFailure hold_failure_;
    RetriedFailure cut_failure_;
    RetriedFailure sync_failure_;
    RetriedFailure delete_failure_;
};

}  // namespace platform
