#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "channel/channel_folder.h"
#include "platform/requests/channel_disk.h"
#include "platform/requests/claim_troubles.h"
#include "platform/requests/folder_probe.h"
#include "platform/requests/held_claim.h"
#include "platform/requests/kept_file_record.h"
#include "platform/requests/quiet_file_rule.h"
#include "platform/requests/set_aside_place.h"
#include "platform/system/clock.h"
#include "platform/system/files.h"
#include "platform/system/open_file.h"

namespace platform {

// What became of the requests so far, for the program's health figures.
struct RequestTally {
    std::uint64_t taken = 0;
    std::uint64_t set_aside = 0;
    std::uint64_t kept = 0;  // taken, but the folder kept the file
};

// What a caller does with a request it has read, before its file goes: a record that must
// outlive the file is written here. What it throws leaves the file to the next take.
using BeforeDelete = std::function<void(const std::string& content)>;

// The request channel's folder as the system has it: carries out what the channel's decisions
// (channel::RequestChannel) ask, one system call or a few each, and says how it went. A take
// opens the file with a read lease (or, without one, asks the quiet rule), claims it by a rename
// to the private name, reads it whole; a held claim is synced and cut down (HeldClaim); what is
// set aside goes to SetAsidePlace, what the folder keeps is recorded (KeptFileRecord). Each
// failure is logged here, in the words of the file it concerns.
class ChannelFiles : public channel::ChannelFolder {
  public:
    ChannelFiles(const std::string& path, ReadLimit limit, const Clock& clock, WriterCheck check,
                 ChannelDisk& disk);

    const std::string& PublicPath() const { return public_path_; }
    const std::string& ClaimPath() const { return claim_.Path(); }
    const RequestTally& Counts() const { return tally_; }
    // True while a delete of the claim is not yet on the disk.
    bool FolderBehind() const { return claim_.FolderBehind(); }
    // Whether anything stands at the name (even a dangling link).
    bool AnythingAt(channel::Name name) const { return disk_.AnythingAt(PathOf(name)); }

    void ProbeWith(std::unique_ptr<FolderProbe> probe) { probe_ = std::move(probe); }
    // Keeps the kept file's version in a record in `folder` too; true when an earlier run's
    // record names a version that is still there.
    bool RecordKeptFilesIn(const std::string& folder);

    // A take begins: `before_delete` is handed what is read.
    void BeginTake(const BeforeDelete* before_delete);
    // A take ended: the file is closed; the content read, if any, is the caller's.
    std::string EndTake();
    // Throws what made the take fail (a FileError, or what `before_delete` threw).
    [[noreturn]] void ThrowFailure();

    void CutDownTo(std::string_view rest) { claim_.CutDownTo(rest); }

    // channel::ChannelFolder
    bool Answers() override;
    channel::Found Look(channel::Name name) override;
    bool Quiet() override;
    channel::Opened Open(channel::Name name) override;
    channel::Claimed ClaimOpened() override;
    channel::Done MoveToClaim() override;
    channel::Done MoveBackToPublic() override;
    channel::Read ReadOpened() override;
    bool HandOver(bool from_earlier_run) override;
    void Hold() override;
    channel::Done Delete(channel::Name name) override;
    channel::Done SetAside(channel::Aside why) override;
    void Keep(channel::Name name) override;
    void KeepUnreadable() override;
    void Forget() override;
    void Tell(channel::Notice notice) override;

  private:
    const std::string& PathOf(channel::Name name) const {
        return name == channel::Name::Claim ? claim_.Path() : public_path_;
    }
    // True when the file at the public name is taken only once it has been quiet for
    // kQuietMillis: without a lease, and when it is empty.
    bool MustBeQuiet(const FileIdentity& identity) const;
    // True once the claim has been busy (its writer holding it open) for kMaxClaimBusyMillis
    // while a newer request waits.
    bool ClaimHeldTooLong();
    void Failing(std::exception_ptr error, const std::string& text);
    channel::Done DeleteOpened();

    std::string public_path_;
    ChannelDisk& disk_;
    HeldClaim claim_;  // the private name
    SetAsidePlace aside_;
    ReadLimit limit_;
    const Clock& clock_;
    WriterCheck check_;
    KeptFileRecord kept_;
    ClaimTroubles troubles_;
    QuietFileRule quiet_;
    bool network_ = false;                // the folder is on a network file system
    std::unique_ptr<FolderProbe> probe_;  // there: whether it answers
    RequestTally tally_;
    std::optional<FileIdentity> public_seen_;  // what the last look at the public name found

    // During a take.
    const BeforeDelete* before_delete_ = nullptr;
    std::unique_ptr<RequestFile> open_;
    channel::Name opened_ = channel::Name::Public;
    std::string content_;
    std::exception_ptr failure_;
    std::string failure_text_;
};

}  // namespace platform
