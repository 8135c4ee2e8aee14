#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/requests/folder_probe.h"
#include "platform/system/files.h"
#include "platform/system/open_file.h"

namespace platform {

// A request file opened to be taken (on the system's disk: an OpenFile).
class RequestFile {
  public:
    virtual ~RequestFile() = default;

    // True when a read lease keeps writers out while the file is open.
    virtual bool Leased() const = 0;
    // The identity of the file when it was opened.
    virtual const FileIdentity& Identity() const = 0;
    // The whole content from the start. Throws FileError when the read fails or the file has
    // grown past the limit.
    [[nodiscard]] virtual std::string ReadAll() = 0;
    // False when a writer opened the file since (the lease is being broken), or, without a
    // lease, when the file changed since it was opened.
    virtual bool StillUndisturbed() const = 0;
    // True when the path now names the same file.
    virtual bool IsSameFileAs(const std::string& path) const = 0;
    // Closes it before the object goes; only Identity and IsSameFileAs may be called after.
    virtual void Close() = 0;
    // Puts its content on the disk, so that it outlives a power cut. Throws FileError.
    virtual void Sync() const = 0;
};

// The disk as the request channel uses it: the few calls that its folder, its claim, what it
// sets aside and its record of kept files are made of. The program's is the operating system's
// (SystemDisk); the channel's simulation gives one in memory, whose writers, refusals and power
// cuts it chooses.
class ChannelDisk {
  public:
    virtual ~ChannelDisk() = default;

    // What stands at a path: a regular file's identity; anything (lstat), even a dangling link;
    // something that is no regular file (stat).
    virtual std::optional<FileIdentity> IdentityOf(const std::string& path) const = 0;
    virtual bool AnythingAt(const std::string& path) const = 0;
    virtual bool OddThingAt(const std::string& path) const = 0;
    // The kind of network file system that holds the folder, if it is one.
    virtual std::optional<std::string> NetworkFileSystemOf(const std::string& folder) const = 0;
    // Whether a folder on a network file system answers (none: it is not asked).
    virtual std::unique_ptr<FolderProbe> ProbeFor(const std::string& folder) const = 0;

    // Opens a regular file to read it whole; throws as OpenFile does (FileInUse while a writer
    // has it, FileUnreadable for what can never be read, FileError otherwise).
    virtual std::unique_ptr<RequestFile> Open(const std::string& path, ReadLimit limit,
                                              WriterCheck check) = 0;
    // A rename (replacing what stands at `to`) and a delete: the system's error when it fails.
    [[nodiscard]] virtual std::optional<SystemError> Rename(const std::string& from,
                                                            const std::string& to) = 0;
    [[nodiscard]] virtual std::optional<SystemError> Unlink(const std::string& path) = 0;
    // A rename that never replaces; throws as platform::RenameIfFree does.
    [[nodiscard]] virtual RenameOutcome RenameIfFree(const std::string& from,
                                                     const std::string& to) = 0;
    // Removes a folder and what it holds, as far as it can (what was set aside before).
    virtual void RemoveAll(const std::string& path) = 0;

    // The writes that must outlive a power cut, as platform's functions of the same names; each
    // throws FileError.
    virtual void ReplaceWholeFile(const std::string& path, std::string_view content) = 0;
    virtual void SyncFolderOf(const std::string& path) = 0;
    virtual void WriteRecordFile(const std::string& path, std::string_view content) = 0;
    virtual void RemoveRecordFile(const std::string& path) = 0;
    // Reads a small file of the program's own whole; throws FileError.
    virtual std::string ReadRecordFile(const std::string& path, ReadLimit limit) = 0;
};

// The operating system's disk. (Tests make one that is taken for a network file system.)
class OperatingSystemDisk : public ChannelDisk {
  public:
    std::optional<FileIdentity> IdentityOf(const std::string& path) const override;
    bool AnythingAt(const std::string& path) const override;
    bool OddThingAt(const std::string& path) const override;
    std::optional<std::string> NetworkFileSystemOf(const std::string& folder) const override;
    std::unique_ptr<FolderProbe> ProbeFor(const std::string& folder) const override;
    std::unique_ptr<RequestFile> Open(const std::string& path, ReadLimit limit,
                                      WriterCheck check) override;
    std::optional<SystemError> Rename(const std::string& from, const std::string& to) override;
    std::optional<SystemError> Unlink(const std::string& path) override;
    RenameOutcome RenameIfFree(const std::string& from, const std::string& to) override;
    void RemoveAll(const std::string& path) override;
    void ReplaceWholeFile(const std::string& path, std::string_view content) override;
    void SyncFolderOf(const std::string& path) override;
    void WriteRecordFile(const std::string& path, std::string_view content) override;
    void RemoveRecordFile(const std::string& path) override;
    std::string ReadRecordFile(const std::string& path, ReadLimit limit) override;
};

// The one the program uses.
ChannelDisk& SystemDisk();

}  // namespace platform
