/*
 * Opens a file for reading and judges whether a writer may still be busy with it. The constructor
 * first tries for a read lease, and where none can be had it accepts only a file whose last change
 * is old enough. It also records the file's identity, against which the later checks compare, so
 * StillUndisturbed vouches for content only when called after ReadAll.
 */
#include "platform/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>

namespace platform {
namespace {

// A lease holder gets SIGIO when a writer opens the file; its default action would end us.
void IgnoreLeaseBreakSignal() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGIO, SIG_IGN); });
}

long long NowNanoseconds() {
    // Wall-clock time, because it is compared with file modification times; 5 s and 250 ns give
    // 5'000'000'250.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace

OpenFile::OpenFile(const std::string& path, WriterCheck check) : path_(path) {
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor_ < 0) {
        int error = errno;
        throw FileError(SystemErrorText(error), error);
    }
    // Taken before the quiet check and any read, so that a later change shows as a difference.
    at_open_ = CurrentIdentity();
    struct stat info {};
    ::fstat(descriptor_, &info);
    // A throwing constructor runs no destructor, so each failure from here on closes the
    // descriptor itself.
    if (S_ISDIR(info.st_mode)) {
        ::close(descriptor_);
        throw FileError(SystemErrorText(EISDIR), EISDIR);
    }
    if (check == WriterCheck::Lease) {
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
        // the quiet-file rule below stands in.
    }
    if (NowNanoseconds() - at_open_.modified_ns < kQuietMillis * 1'000'000LL) {
        ::close(descriptor_);
        throw FileInUse();
    }
}

OpenFile::~OpenFile() {
    if (leased_) {
        ::fcntl(descriptor_, F_SETLEASE, F_UNLCK);
    }
    ::close(descriptor_);
}

std::string OpenFile::ReadAll() {
    std::string content;
    char buffer[65536];
    // An own offset makes every call start at the beginning; 70,000 bytes may come as 65,536, then
    // 4,464, then 0, which ends the loop.
    off_t offset = 0;
    for (;;) {
        ssize_t got = ::pread(descriptor_, buffer, sizeof buffer, offset);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            int error = errno;
            throw FileError(SystemErrorText(error), error);
        }
        if (got == 0) {
            return content;
        }
        content.append(buffer, std::size_t(got));
        offset += got;
    }
}

bool OpenFile::StillUndisturbed() const {
    if (leased_) {
        // While a writer waits for the lease to go, the kernel reports the target type.
        return ::fcntl(descriptor_, F_GETLEASE) == F_RDLCK;
    }
    Identity now = CurrentIdentity();
    return now.size == at_open_.size && now.modified_ns == at_open_.modified_ns;
}

bool OpenFile::IsSameFileAs(const std::string& path) const {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    // Inode numbers are unique only within one file system, so the device must match too.
    return (long long)info.st_dev == at_open_.device && (long long)info.st_ino == at_open_.inode;
}

OpenFile::Identity OpenFile::CurrentIdentity() const {
    struct stat info {};
    ::fstat(descriptor_, &info);
    return {(long long)info.st_dev, (long long)info.st_ino, (long long)info.st_size,
            info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
}

}  // namespace platform
