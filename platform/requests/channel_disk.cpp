/*
 * Carries out the request channel's disk operations on the real file system, mostly by handing
 * them to platform's free functions. Open gives the caller a RequestFile that owns the open
 * descriptor through a take, while Rename and Unlink work on paths alone. These two return the
 * system's error as a value, because ChannelFiles chooses its next step by the error number.
 */
#include "platform/requests/channel_disk.h"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/system/network_file_system.h"

namespace platform {
namespace {

// Adapts OpenFile to the RequestFile interface; destroying it destroys the OpenFile it holds.
class SystemRequestFile final : public RequestFile {
  public:
    SystemRequestFile(const std::string& path, ReadLimit limit, WriterCheck check)
        : file_(path, limit, check) {}

    bool Leased() const override { return file_.Leased(); }
    const FileIdentity& Identity() const override { return file_.Identity(); }
    std::string ReadAll() override { return file_.ReadAll(); }
    bool StillUndisturbed() const override { return file_.StillUndisturbed(); }
    bool IsSameFileAs(const std::string& path) const override { return file_.IsSameFileAs(path); }
    void Close() override { file_.Close(); }
    void Sync() const override { file_.Sync(); }

  private:
    OpenFile file_;
};

}  // namespace

std::optional<FileIdentity> OperatingSystemDisk::IdentityOf(const std::string& path) const {
    // The qualification is needed here and below: the member of the same name hides the free
    // function.
    return platform::IdentityOf(path);
}

bool OperatingSystemDisk::AnythingAt(const std::string& path) const {
    return platform::AnythingAt(path);
}

bool OperatingSystemDisk::OddThingAt(const std::string& path) const {
    return platform::OddThingAt(path);
}

std::optional<std::string> OperatingSystemDisk::NetworkFileSystemOf(
    const std::string& folder) const {
    return platform::NetworkFileSystemOf(folder);
}

std::unique_ptr<FolderProbe> OperatingSystemDisk::ProbeFor(const std::string& folder) const {
    return std::make_unique<FolderProbe>(folder);
}

std::unique_ptr<RequestFile> OperatingSystemDisk::Open(const std::string& path, ReadLimit limit,
                                                       WriterCheck check) {
    return std::make_unique<SystemRequestFile>(path, limit, check);
}

std::optional<SystemError> OperatingSystemDisk::Rename(const std::string& from,
                                                       const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        // errno is read at once, before another call can overwrite it; ENOENT, for one, tells
        // ChannelFiles that the request went away.
        return SystemError::FromSyscall("rename", errno);
    }
    return std::nullopt;
}

std::optional<SystemError> OperatingSystemDisk::Unlink(const std::string& path) {
    if (::unlink(path.c_str()) != 0) {
        return SystemError::FromSyscall("unlink", errno);
    }
    return std::nullopt;
}

RenameOutcome OperatingSystemDisk::RenameIfFree(const std::string& from, const std::string& to) {
    return platform::RenameIfFree(from, to);
}

void OperatingSystemDisk::RemoveAll(const std::string& path) {
    // The overload with an error code reports a failed removal there instead of throwing, and the
    // result is dropped.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void OperatingSystemDisk::ReplaceWholeFile(const std::string& path, std::string_view content) {
    platform::ReplaceWholeFile(path, content, Durability::PowerCut);
}

void OperatingSystemDisk::SyncFolderOf(const std::string& path) {
    platform::SyncFolderOf(path);
}

void OperatingSystemDisk::WriteRecordFile(const std::string& path, std::string_view content) {
    platform::WriteRecordFile(path, content);
}

void OperatingSystemDisk::RemoveRecordFile(const std::string& path) {
    platform::RemoveRecordFile(path);
}

std::string OperatingSystemDisk::ReadRecordFile(const std::string& path, ReadLimit limit) {
    // The temporary OpenFile lives until the content has been read, then goes at the end of this
    // statement.
    return OpenFile(path, limit, WriterCheck::NoLease).ReadAll();
}

ChannelDisk& SystemDisk() {
    // Built on the first call and shared by all callers; it has no fields, so they share no state
    // through it.
    static OperatingSystemDisk disk;
    return disk;
}

}  // namespace platform
