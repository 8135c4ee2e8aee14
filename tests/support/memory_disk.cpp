/*
 * Models a disk as names pointing to numbered inodes, held twice: as running programs see it, and
 * as it would be after a power cut. File contents and folder entries become durable separately,
 * through SyncFile and SyncFolder, and CutPower rebuilds the live side from what was synced. One
 * counter, clock_, stamps versions, opens and broken leases, so their order can be compared. Inode
 * number 0 marks something that is not a regular file and has no entry in inodes_, so it must be
 * ruled out before a lookup.
 */
#include "tests/support/memory_disk.h"

#include <cerrno>

namespace testing_support {

using platform::FileIdentity;
using platform::SystemError;

class MemoryFile final : public platform::RequestFile {
  public:
    MemoryFile(MemoryDisk& disk, long long inode, bool leased, platform::ReadLimit limit)
        : disk_(disk), inode_(inode), leased_(leased), limit_(limit), opened_at_(disk.clock_++) {
        const MemoryDisk::Inode& node = disk_.inodes_.at(inode_);
        // A snapshot from the time of opening: later writes change the node's version but not this
        // copy, which is what StillUndisturbed compares.
        identity_ = {1, inode_, static_cast<long long>(node.content.size()), node.version,
                     node.version};
    }

    bool Leased() const override { return leased_; }
    const FileIdentity& Identity() const override { return identity_; }
    std::string ReadAll() override {
        const std::string& content = disk_.inodes_.at(inode_).content;
        // Open checked the size too, but an in-place write may have made the file grow since then.
        if (content.size() > limit_.max_bytes) {
            throw platform::FileUnreadable(std::string("It is larger than allowed for ") +
                                           limit_.kind);
        }
        return content;
    }
    bool StillUndisturbed() const override {
        const MemoryDisk::Inode& node = disk_.inodes_.at(inode_);
        // A lease opened at tick 7 is lost to a writer that comes at tick 8, and stays lost after
        // that writer closes. Without a lease, a writer counts only while it is open or once it
        // has changed the version.
        return leased_ ? node.lease_broken_at < opened_at_
                       : node.version == identity_.modified_ns && node.writers == 0;
    }
    bool IsSameFileAs(const std::string& path) const override {
        // Compares inodes, so a file renamed to this path still matches, while a new file written
        // under the old name does not.
        const auto entry = disk_.live_.find(path);
        return entry != disk_.live_.end() && entry->second == inode_;
    }
    void Close() override {}
    void Sync() const override {
        // Makes the content durable but not the name; that takes a sync of the folder.
        disk_.Change("fsync", "");
        MemoryDisk::Inode& node = disk_.inodes_.at(inode_);
        node.durable = node.content;
    }

  private:
    MemoryDisk& disk_;
    long long inode_;
    bool leased_;
    platform::ReadLimit limit_;
    long long opened_at_;
    FileIdentity identity_;
};

std::string MemoryDisk::FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "state/a" gives "state", and a bare "a" gives ".".
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

void MemoryDisk::Change(const std::string& call, const std::string& path) {
    // Callers announce a step before taking it, so the hook sees the disk as it was, may alter it,
    // and by throwing keeps the step from happening.
    if (before_change) {
        before_change(call, path);
    }
}

std::optional<SystemError> MemoryDisk::Refused(const std::string& call,
                                               const std::string& path) const {
    // The program's own state folder always lets it write.
    if (refusing && FolderOf(path) != "state") {
        return SystemError::FromSyscall(call, EPERM);
    }
    return std::nullopt;
}

long long MemoryDisk::NewInode(std::string content) {
    // Inodes are not erased when their last name goes, so an open MemoryFile can still read a
    // removed or replaced file.
    const long long number = next_inode_++;
    Inode& node = inodes_[number];
    node.content = std::move(content);
    Touch(node);
    return number;
}

void MemoryDisk::Touch(Inode& inode) {
    // Each tick is used once, so rewriting the same content still counts as a change.
    inode.version = clock_++;
}

// ---- The world's side ----------------------------------------------------------------------

void MemoryDisk::Write(const std::string& path, const std::string& content, bool in_place) {
    const auto entry = live_.find(path);
    // Writing in place keeps the inode, so open files see the new content; otherwise the name
    // moves to a new inode and they keep the old one.
    if (in_place && entry != live_.end() && entry->second != 0) {
        Inode& node = inodes_.at(entry->second);
        node.content = content;
        Touch(node);
        return;
    }
    live_[path] = NewInode(content);
}

void MemoryDisk::OpenForWriting(const std::string& path) {
    if (!live_.count(path) || live_.at(path) == 0) {
        live_[path] = NewInode("");
    }
    Inode& node = inodes_.at(live_.at(path));
    ++node.writers;
    // Closing does not reset this, so a leased reader opened earlier learns of the writer even if
    // it has already gone.
    node.lease_broken_at = clock_++;
}

void MemoryDisk::CloseForWriting(const std::string& path) {
    const auto entry = live_.find(path);
    if (entry != live_.end() && entry->second != 0 && inodes_.at(entry->second).writers > 0) {
        --inodes_.at(entry->second).writers;
    }
}

void MemoryDisk::SyncFile(const std::string& path) {
    const auto entry = live_.find(path);
    if (entry != live_.end() && entry->second != 0) {
        Inode& node = inodes_.at(entry->second);
        node.durable = node.content;
    }
}

void MemoryDisk::SyncFolder(const std::string& folder) {
    Entries& durable = durable_[folder];
    // Starting afresh makes removals durable too. After a rename from "in/a" to "state/a", syncing
    // only "state" leaves an already durable "in/a" in place, and a power cut then brings back
    // both names.
    durable.clear();
    for (const auto& [path, inode] : live_) {
        if (FolderOf(path) == folder) {
            durable[path] = inode;
        }
    }
}

void MemoryDisk::RenameAsWriter(const std::string& from, const std::string& to) {
    live_[to] = live_.at(from);
    live_.erase(from);
}

void MemoryDisk::PutOddThing(const std::string& path) {
    live_[path] = 0;
}

void MemoryDisk::Remove(const std::string& path) {
    live_.erase(path);
}

void MemoryDisk::CutPower() {
    live_.clear();
    for (const auto& [folder, entries] : durable_) {
        live_.insert(entries.begin(), entries.end());
    }
    for (auto& [number, node] : inodes_) {
        // Writers do not survive the cut, so their open counts go with them.
        node.writers = 0;
        // Content that was never synced comes back empty, even where the synced folder still lists
        // the name. Unchanged files keep their version and so their identity.
        if (node.content != node.durable.value_or("")) {
            node.content = node.durable.value_or("");
            Touch(node);  // what was written since the last sync is gone
        }
    }
}

std::optional<std::string> MemoryDisk::Content(const std::string& path) const {
    const auto entry = live_.find(path);
    if (entry == live_.end() || entry->second == 0) {
        return std::nullopt;
    }
    return inodes_.at(entry->second).content;
}

std::optional<std::string> MemoryDisk::DurableContent(const std::string& path) const {
    const auto folder = durable_.find(FolderOf(path));
    if (folder == durable_.end()) {
        return std::nullopt;
    }
    const auto entry = folder->second.find(path);
    if (entry == folder->second.end() || entry->second == 0) {
        return std::nullopt;
    }
    // An empty string means the name would survive a power cut but the content was never synced;
    // nullopt means that no regular file would be there.
    return inodes_.at(entry->second).durable.value_or("");
}

std::set<std::string> MemoryDisk::Names() const {
    std::set<std::string> names;
    for (const auto& [path, inode] : live_) {
        names.insert(path);
    }
    return names;
}

// ---- The channel's side --------------------------------------------------------------------

std::optional<FileIdentity> MemoryDisk::IdentityOf(const std::string& path) const {
    const auto entry = live_.find(path);
    if (entry == live_.end() || entry->second == 0) {
        return std::nullopt;
    }
    const Inode& node = inodes_.at(entry->second);
    // Has to be built the same way as MemoryFile's identity_, or an untouched file would seem to
    // differ from its open copy.
    return FileIdentity{1, entry->second, static_cast<long long>(node.content.size()), node.version,
                        node.version};
}

bool MemoryDisk::AnythingAt(const std::string& path) const {
    // Counts odd things as well, unlike IdentityOf, which answers nullopt for them.
    return live_.count(path) != 0;
}

bool MemoryDisk::OddThingAt(const std::string& path) const {
    const auto entry = live_.find(path);
    return entry != live_.end() && entry->second == 0;
}

std::optional<std::string> MemoryDisk::NetworkFileSystemOf(const std::string&) const {
    return nfs ? std::optional<std::string>("nfs") : std::nullopt;
}

std::unique_ptr<platform::FolderProbe> MemoryDisk::ProbeFor(const std::string&) const {
    return nullptr;  // it always answers
}

std::unique_ptr<platform::RequestFile> MemoryDisk::Open(const std::string& path,
                                                        platform::ReadLimit limit,
                                                        platform::WriterCheck check) {
    const auto entry = live_.find(path);
    if (entry == live_.end()) {
        throw SystemError::FromSyscall("open", ENOENT);
    }
    if (entry->second == 0) {
        throw platform::NotRegularFile("It is a FIFO (named pipe), not a regular file");
    }
    const Inode& node = inodes_.at(entry->second);
    if (node.content.size() > limit.max_bytes) {
        throw platform::FileUnreadable(std::string("It is larger than allowed for ") + limit.kind);
    }
    // On NFS a requested lease is silently not given. The file then opens even with a writer
    // present, and the caller finds out through Leased and StillUndisturbed.
    const bool leased = check == platform::WriterCheck::Lease && !nfs;
    if (leased && node.writers > 0) {
        throw platform::FileInUse();
    }
    return std::make_unique<MemoryFile>(*this, entry->second, leased, limit);
}

std::optional<SystemError> MemoryDisk::Rename(const std::string& from, const std::string& to) {
    // Runs before the lookups below, so that a file the hook removes or puts in place is taken
    // into account.
    Change("rename", from);
    if (std::optional<SystemError> refused = Refused("rename", from)) {
        return refused;
    }
    // Unlike `refusing`, this also holds in the state folder.
    if (refusing_renames) {
        return SystemError::FromSyscall("rename", EPERM);
    }
    const auto entry = live_.find(from);
    if (entry == live_.end()) {
        return SystemError::FromSyscall("rename", ENOENT);
    }
    const auto target = live_.find(to);
    // Here the odd thing acts as a folder, which a regular file cannot replace; any other existing
    // target is overwritten.
    if (target != live_.end() && target->second == 0 && entry->second != 0) {
        return SystemError::FromSyscall("rename", EISDIR);
    }
    live_[to] = entry->second;
    live_.erase(from);
    return std::nullopt;
}

std::optional<SystemError> MemoryDisk::Unlink(const std::string& path) {
    Change("unlink", path);
    if (std::optional<SystemError> refused = Refused("unlink", path)) {
        return refused;
    }
    if (live_.erase(path) == 0) {
        return SystemError::FromSyscall("unlink", ENOENT);
    }
    return std::nullopt;
}

platform::RenameOutcome MemoryDisk::RenameIfFree(const std::string& from, const std::string& to) {
    // Comes before Change, so the hook never hears of a call that the file system does not
    // support.
    if (nfs) {
        throw platform::NoReplaceUnsupported();
    }
    Change("renameat2", from);
    if (std::optional<SystemError> refused = Refused("renameat2", from)) {
        throw *refused;
    }
    if (refusing_renames) {
        throw SystemError::FromSyscall("renameat2", EPERM);
    }
    if (!live_.count(from)) {
        return platform::RenameOutcome::NothingToRename;
    }
    // An odd thing at the target blocks the rename as well. Both this and a missing source are
    // outcomes, while a refusal is thrown.
    if (live_.count(to)) {
        return platform::RenameOutcome::SomethingAtTarget;
    }
    live_[to] = live_.at(from);
    live_.erase(from);
    return platform::RenameOutcome::Renamed;
}

void MemoryDisk::RemoveAll(const std::string& path) {
    Change("remove", path);
    live_.erase(path);
}

void MemoryDisk::ReplaceWholeFile(const std::string& path, std::string_view content) {
    Change("write", path);
    const long long written = NewInode(std::string(content));
    // The content is durable before the name points to it. If the hook cuts the power and throws
    // at "rename" or at the folder's "fsync", the path goes back to its last durable state, never
    // to a half-written file.
    inodes_.at(written).durable = inodes_.at(written).content;
    Change("rename", path);
    if (std::optional<SystemError> refused = Refused("rename", path)) {
        throw platform::FileError(refused->what());
    }
    live_[path] = written;
    SyncFolderOf(path);
}

void MemoryDisk::SyncFolderOf(const std::string& path) {
    Change("fsync", FolderOf(path));
    SyncFolder(FolderOf(path));
}

void MemoryDisk::WriteRecordFile(const std::string& path, std::string_view content) {
    ReplaceWholeFile(path, content);
}

void MemoryDisk::RemoveRecordFile(const std::string& path) {
    // Asks neither Refused nor whether the file exists, so removing a missing record succeeds and
    // still syncs the folder.
    Change("unlink", path);
    live_.erase(path);
    SyncFolderOf(path);
}

std::string MemoryDisk::ReadRecordFile(const std::string& path, platform::ReadLimit) {
    // Content is nullopt for an odd thing too, so that also ends in ENOENT.
    if (const std::optional<std::string> content = Content(path)) {
        return *content;
    }
    throw SystemError::FromSyscall("open", ENOENT);
}

}  // namespace testing_support
