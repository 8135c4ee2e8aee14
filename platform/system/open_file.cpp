#include "platform/system/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>

#include "platform/system/network_file_system.h"

namespace platform {
namespace {

// A lease holder gets SIGIO when a writer opens the file; its default action would end us.
void IgnoreLeaseBreakSignal() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGIO, SIG_IGN); });
}

const char* KindOfNode(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO (named pipe)";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "something else";
}

FileIdentity IdentityFrom(const struct stat& info) {
    return {(long long)info.st_dev, (long long)info.st_ino, (long long)info.st_size,
            info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec,
            info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return IdentityFrom(info);
}

OpenFile::OpenFile(const std::string& path, ReadLimit limit, WriterCheck check) : limit_(limit) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor_ < 0 && (errno == EACCES || errno == EPERM)) {
        throw FileUnreadable(SystemErrorText(errno));
    }
    if (descriptor_ < 0) {
        throw SystemError::FromSyscall("open", errno);
    }
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0) {
        int error = errno;
        ::close(descriptor_);
        throw SystemError::FromSyscall("fstat", error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(descriptor_);
        throw NotRegularFile(std::string("It is ") + KindOfNode(info.st_mode) +
                             ", not a regular file");
    }
    at_open_ = IdentityFrom(info);
    if ((unsigned long long)at_open_.size > limit_.max_bytes) {
        ::close(descriptor_);
        ThrowTooLarge();
    }
    // A network file system's lease sees no writer on another machine, and NFS refuses one
    // with EAGAIN as if a writer were at work: the file is compared before and after instead.
    if (check == WriterCheck::Lease && !OnNetworkFileSystem(descriptor_)) {
        IgnoreLeaseBreakSignal();
        if (::fcntl(descriptor_, F_SETLEASE, F_RDLCK) == 0) {
            leased_ = true;
            return;
        }
        if (errno == EAGAIN || errno == EBUSY) {
            ::close(descriptor_);
            throw FileInUse();
        }
        // No lease to be had here (another user's file, a file system without leases):
        // StillUndisturbed() compares the file before and after the read instead.
    }
}

OpenFile::~OpenFile() {
    Close();
}

void OpenFile::Close() {
    if (descriptor_ < 0) {
        return;
    }
    if (leased_) {
        ::fcntl(descriptor_, F_SETLEASE, F_UNLCK);
        leased_ = false;
    }
    ::close(descriptor_);
    descriptor_ = -1;
}

void OpenFile::ThrowTooLarge() const {
    throw FileUnreadable("It is larger than the " + std::to_string(limit_.max_bytes / kMebibyte) +
                         " MiB allowed for " + limit_.kind);
}

template <typename Buffer>
void OpenFile::ReadInto(Buffer& content, const std::atomic<bool>* cancel) {
    // One byte more than the file had at open, to see it grow; never more than the limit + 1.
    std::size_t capacity = std::size_t(at_open_.size) + 1;
    content.resize(capacity);
    std::size_t filled = 0;
    for (;;) {
        if (filled == capacity) {
            if (capacity > limit_.max_bytes) {
                ThrowTooLarge();
            }
            capacity = std::min(limit_.max_bytes + 1, capacity * 2);
            content.resize(capacity);
        }
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            throw ReadAbandoned();
        }
        ssize_t got = ::pread(descriptor_, content.data() + filled,
                              std::min(capacity - filled, kReadStep), off_t(filled));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw SystemError::FromSyscall("pread", errno);
        }
        if (got == 0) {
            break;
        }
        filled += std::size_t(got);
    }
    if (filled > limit_.max_bytes) {
        ThrowTooLarge();
    }
    content.resize(filled);
}

void OpenFile::ReadAll(std::vector<std::uint8_t>& content, const std::atomic<bool>* cancel) {
    ReadInto(content, cancel);
}

std::string OpenFile::ReadAll() {
    std::string content;
    ReadInto(content, nullptr);
    return content;
}

bool OpenFile::StillUndisturbed() const {
    if (leased_) {
        // While a writer waits for the lease to go, the kernel reports the target type.
        return ::fcntl(descriptor_, F_GETLEASE) == F_RDLCK;
    }
    return CurrentIdentity().SameVersion(at_open_);
}

bool OpenFile::IsSameFileAs(const std::string& path) const {
    const std::optional<FileIdentity> now = IdentityOf(path);
    return now && now->SameFile(at_open_);
}

FileIdentity OpenFile::CurrentIdentity() const {
    struct stat info {};
    ::fstat(descriptor_, &info);
    return IdentityFrom(info);
}

void OpenFile::Sync() const {
    if (::fsync(descriptor_) != 0) {
        throw SystemError::FromSyscall("fsync", errno);
    }
}

}  // namespace platform
