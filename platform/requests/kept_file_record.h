#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/requests/channel_disk.h"
#include "platform/system/open_file.h"

namespace platform {

// The version of a request file that was taken but that its folder kept (a read-only share
// would not let us delete it), held in memory and, given a folder, in a small file kept across
// restarts: a restart must not carry the request out a second time. One record a request path,
// in a folder of the program's own (the service's state directory), named after the request's
// absolute path.
class KeptFileRecord {
  public:
    // No folder: nothing is recorded. `claim_path` is where the request is moved to be deleted.
    KeptFileRecord(const std::string& folder, const std::string& request_path,
                   const std::string& claim_path = {}, ChannelDisk& disk = SystemDisk());

    // The recorded version when the request path, or the claim path, still holds it
    // (SameVersion with the devices ignored: those of a share may change between boots), with
    // the identity the file has now, which is the kept version from then on; otherwise none,
    // and a stale record is removed.
    std::optional<FileIdentity> Recalled();
    // True while a kept version is known.
    bool Known() const { return version_.has_value(); }
    // True when `identity` is the kept version.
    bool Holds(const FileIdentity& identity) const {
        return version_ && version_->SameVersion(identity);
    }
    // Keeps the version, and records it (written whole under a temporary name, synced, then
    // renamed: a power cut leaves the old record or the new one); a failure is logged on standard
    // error and otherwise ignored. A record cut short is read as none.
    void Record(const FileIdentity& identity);
    // No version is kept from now on: removes the record; a failure is logged once (a stale record
    // names a version that no new request has, so it does no harm).
    void Clear();

    // The record's text for `identity` of the request at `absolute_path`.
    static std::string Format(const FileIdentity& identity, const std::string& absolute_path);
    // The version that `text` records for the request at `absolute_path` when it is whole, as
    // Format writes it; none otherwise.
    static std::optional<FileIdentity> Parse(std::string_view text,
                                             const std::string& absolute_path);

  private:
    ChannelDisk* disk_;
    std::optional<FileIdentity> version_;
    std::string record_path_;  // empty: nothing is recorded
    std::string request_path_;
    std::string claim_path_;
    bool clear_failure_logged_ = false;
};

}  // namespace platform
