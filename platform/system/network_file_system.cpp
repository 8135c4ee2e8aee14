/*
 * Tells from the magic number that the system reports for a mounted file system whether a path or
 * an open descriptor lies on a network one. A pretended kind, once set, answers both questions
 * before the system is asked. All threads share it, so it is read and written under one mutex.
 */
#include "platform/system/network_file_system.h"

#include <linux/magic.h>
#include <sys/statfs.h>

#include <atomic>
#include <mutex>

namespace platform {
namespace {

// Not every magic number is in linux/magic.h of every release.
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kSmb2Magic = 0xFE534D42;
constexpr long kFuseMagic = 0x65735546;
constexpr long kCephMagic = 0x00C36400;
constexpr long kAfsMagic = 0x5346414F;
constexpr long kV9fsMagic = 0x01021997;

std::mutex pretended_mutex;
std::optional<std::string> pretended;

std::optional<std::string> KindOf(const struct statfs& info) {
    switch (static_cast<long>(info.f_type)) {
        case NFS_SUPER_MAGIC:
            return "nfs";
        case kCifsMagic:
            return "cifs";
        case kSmb2Magic:
            return "smb3";
        case SMB_SUPER_MAGIC:
            return "smb";
        case kFuseMagic:
            return "fuse";
        case kCephMagic:
            return "ceph";
        case kAfsMagic:
            return "afs";
        case kV9fsMagic:
            return "9p";
        default:
            return std::nullopt;
    }
}

std::optional<std::string> Pretended() {
    // Hands out a copy, so that the caller can use it after the lock is gone.
    std::lock_guard lock(pretended_mutex);
    return pretended;
}

}  // namespace

std::optional<std::string> NetworkFileSystemOf(const std::string& path) {
    if (std::optional<std::string> kind = Pretended()) {
        return kind;
    }
    struct statfs info {};
    // A failed call (nothing at the path, say) gives none, just as a local disk does.
    return ::statfs(path.c_str(), &info) == 0 ? KindOf(info) : std::nullopt;
}

bool OnNetworkFileSystem(int descriptor) {
    struct statfs info {};
    // Here too a failed call counts as local.
    return Pretended() || (::fstatfs(descriptor, &info) == 0 && KindOf(info));
}

void PretendNetworkFileSystem(std::optional<std::string> kind) {
    std::lock_guard lock(pretended_mutex);
    pretended = std::move(kind);
}

}  // namespace platform
