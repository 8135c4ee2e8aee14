#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/requests/channel_disk.h"

namespace testing_support {

// What a power cut throws out of the disk call it struck: the program is gone.
struct PowerCut {};

// A disk in memory for the request channel's simulation, as a journaling file system behaves
// after a crash: a folder's entries (made, renamed, removed) are on the disk only once the folder
// is synced, a file's content only once the file is synced; a power cut brings back what was
// last on the disk. Its folders can refuse renames and deletes (EPERM), it can be taken for NFS
// (no rename without replacing, no leases), a writer can hold a file open (no read lease then),
// and something that is no regular file can stand at a name. Paths are "folder/name".
class MemoryDisk final : public platform::ChannelDisk {
  public:
    // Called before each call that changes the disk (or syncs it), with the call's name and
    // path: a test throws PowerCut there, or notes what is changed.
    std::function<void(const std::string& call, const std::string& path)> before_change;
    // While true, renames and deletes in the request folders fail with EPERM; renames only.
    bool refusing = false;
    bool refusing_renames = false;
    // Taken for an NFS mount: no lease, no rename without replacing.
    bool nfs = false;

    // The world's side, never refused, never struck.
    // A regular file with that content, made anew (a new inode) or written in place.
    void Write(const std::string& path, const std::string& content, bool in_place = false);
    // A writer opens the file at the path (made if missing) and keeps it open until Close.
    void OpenForWriting(const std::string& path);
    void CloseForWriting(const std::string& path);
    void SyncFile(const std::string& path);
    void SyncFolder(const std::string& folder);
    void RenameAsWriter(const std::string& from, const std::string& to);
    // A FIFO (or any odd thing) at the path, or gone.
    void PutOddThing(const std::string& path);
    void Remove(const std::string& path);
    // Everything not yet on the disk is lost.
    void CutPower();
    // The content at the path, if a regular file stands there.
    std::optional<std::string> Content(const std::string& path) const;
    // The content that a power cut now would leave at the path.
    std::optional<std::string> DurableContent(const std::string& path) const;
    std::set<std::string> Names() const;

    // platform::ChannelDisk
    std::optional<platform::FileIdentity> IdentityOf(const std::string& path) const override;
    bool AnythingAt(const std::string& path) const override;
    bool OddThingAt(const std::string& path) const override;
    std::optional<std::string> NetworkFileSystemOf(const std::string& folder) const override;
    std::unique_ptr<platform::FolderProbe> ProbeFor(const std::string& folder) const override;
    std::unique_ptr<platform::RequestFile> Open(const std::string& path, platform::ReadLimit limit,
                                                platform::WriterCheck check) override;
    std::optional<platform::SystemError> Rename(const std::string& from,
                                                const std::string& to) override;
    std::optional<platform::SystemError> Unlink(const std::string& path) override;
    platform::RenameOutcome RenameIfFree(const std::string& from, const std::string& to) override;
    void RemoveAll(const std::string& path) override;
    void ReplaceWholeFile(const std::string& path, std::string_view content) override;
    void SyncFolderOf(const std::string& path) override;
    void WriteRecordFile(const std::string& path, std::string_view content) override;
    void RemoveRecordFile(const std::string& path) override;
    std::string ReadRecordFile(const std::string& path, platform::ReadLimit limit) override;

  private:
    friend class MemoryFile;
    struct Inode {
        std::string content;
        std::optional<std::string> durable;  // none: never synced (empty after a cut)
        long long version = 0;
        int writers = 0;
        long long lease_broken_at = 0;  // the version when a writer last opened it
    };
    // What a name holds: an inode, or (0) something that is no regular file.
    using Entries = std::map<std::string, long long>;

    static std::string FolderOf(const std::string& path);
    void Change(const std::string& call, const std::string& path);
    std::optional<platform::SystemError> Refused(const std::string& call,
                                                 const std::string& path) const;
    long long NewInode(std::string content);
    void Touch(Inode& inode);

    Entries live_;
    std::map<std::string, Entries> durable_;  // by folder: its entries as on the disk
    std::map<long long, Inode> inodes_;
    long long next_inode_ = 1;
    long long clock_ = 1;
};

}  // namespace testing_support
