#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/files.h"

namespace platform {

// Whether a version compares the device numbers. A network share may come back under another
// device number after a reboot, so what is remembered across restarts compares without them.
enum class Devices { Compared, Ignored };

// What tells one version of a file from another.
struct FileIdentity {
    long long device = 0, inode = 0, size = 0, modified_ns = 0;
    // The status change time: changed by every write, and by a rename or chmod too.
    long long changed_ns = 0;

    // The same file (device and inode), whatever its content.
    bool SameFile(const FileIdentity& other, Devices devices = Devices::Compared) const {
        return (devices == Devices::Ignored || device == other.device) && inode == other.inode;
    }
    // The one rule for "the same version of a file": the same file with the same size and
    // modification time, all that a writer's changes show. A rename keeps it, so a request
    // we claimed (renamed) is still the version we saw.
    bool SameVersion(const FileIdentity& other, Devices devices = Devices::Compared) const {
        return SameFile(other, devices) && size == other.size && modified_ns == other.modified_ns;
    }
    // The same version not even touched since: no status change either, so not even a writer
    // that set the modification time back can pass new content for the old. Pixels kept for a
    // file are reused only for a file untouched since they were decoded.
    bool Untouched(const FileIdentity& other) const {
        return SameVersion(other) && changed_ns == other.changed_ns;
    }
};

// The most one read call asks for: a reader that gives up waits for one such read at most.
inline constexpr std::size_t kReadStep = std::size_t(1) << 20;

// The identity of what the path names now, if it is a regular file.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// The one way a file of the folder is opened: non-blocking, regular files only, read up to a
// cap, with the read lease that keeps writers out while we read. Closes and releases on
// destruction. Never blocks: a FIFO or a device is refused before anything is read from it.
class OpenFile {
  public:
    // Throws NotRegularFile for anything but a regular file, FileError when the path cannot
    // be opened or the file is larger than the limit, FileInUse when a writer has it open.
    // The error texts ("It is a FIFO (named pipe), not a regular file", "It is larger than the
    // 256 MiB allowed for a picture") leave naming the file to the caller.
    OpenFile(const std::string& path, ReadLimit limit, WriterCheck check);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // The whole content from the start. Throws FileError when the read fails or the file has
    // grown past the limit.
    [[nodiscard]] std::string ReadAll();
    // The same into a picture's buffer, whose memory is reused, in steps of at most kReadStep
    // bytes; throws ReadAbandoned once *cancel is set.
    void ReadAll(std::vector<std::uint8_t>& content, const std::atomic<bool>* cancel = nullptr);
    // False when a writer opened the file since we took it (the lease is being broken), or,
    // without a lease, when the file changed since it was opened.
    bool StillUndisturbed() const;
    bool Leased() const { return leased_; }
    // The identity of the file when it was opened.
    const FileIdentity& Identity() const { return at_open_; }
    // True when the path now names the same file as this descriptor.
    bool IsSameFileAs(const std::string& path) const;
    // Closes the file before the object goes (a file server deletes a file only once nobody has
    // it open). Only Identity and IsSameFileAs may be called afterwards.
    void Close();
    // Puts what the system holds of the file on the disk, so that it outlives a power cut.
    // Throws FileError when that fails.
    void Sync() const;

  private:
    template <typename Buffer>
    void ReadInto(Buffer& content, const std::atomic<bool>* cancel);
    FileIdentity CurrentIdentity() const;
    [[noreturn]] void ThrowTooLarge() const;

    ReadLimit limit_;
    int descriptor_ = -1;
    bool leased_ = false;
    FileIdentity at_open_;
};

}  // namespace platform
