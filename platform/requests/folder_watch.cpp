#include "platform/requests/folder_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/system/process.h"

namespace platform {
namespace {

constexpr std::uint32_t kFileEvents = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB;
// A listing also changes when an entry goes.
constexpr std::uint32_t kListingEvents = kFileEvents | IN_DELETE | IN_MOVED_FROM;
// The folder itself went away or was moved: its watch is gone with it.
constexpr std::uint32_t kFolderLost = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

}  // namespace

bool ChangesSeenHere(long file_system_type) {
    switch (static_cast<unsigned long>(file_system_type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x65735546:  // FUSE
        case 0x01021997:  // 9p
        case 0x00C36400:  // Ceph
        case 0x5346414F:  // AFS
        case 0x73757245:  // Coda
        case 0x564C:      // NCP
            return false;
        default:
            return true;
    }
}

FolderWatch::FolderWatch(const std::string& path, std::function<void()> on_change, Watched watched)
    : watched_(watched), on_change_(std::move(on_change)) {
    if (watched_ == Watched::EveryEntry) {
        folder_ = path;
    } else {
        const std::size_t slash = path.rfind('/');
        folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    stop_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotify_ >= 0 && stop_ >= 0 && on_change_) {
        thread_ = std::thread([this] { Run(); });
    }
}

FolderWatch::~FolderWatch() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(stop_, &one, sizeof one);
        thread_.join();
    }
    for (int fd : {inotify_, stop_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool FolderWatch::Watching() {
    std::lock_guard lock(mutex_);
    if (watch_ >= 0) {
        return true;
    }
    if (inotify_ < 0 || stop_ < 0) {
        return false;
    }
    if (remote_) {
        return false;
    }
    struct statfs info {};
    if (::statfs(folder_.c_str(), &info) != 0) {
        return false;  // gone for now: looked for again at the next call
    }
    if (!ChangesSeenHere(long(info.f_type))) {
        remote_ = true;  // asked once: on a share, each statfs would go over the network
        return false;
    }
    const std::uint32_t events = watched_ == Watched::EveryEntry ? kListingEvents : kFileEvents;
    watch_ = ::inotify_add_watch(inotify_, folder_.c_str(), events | kFolderLost);
    if (watch_ >= 0) {
        // What came before the watch began is no change: the caller looks once more.
        changed_ = true;
    }
    return watch_ >= 0;
}

void FolderWatch::Drain() {
    std::lock_guard lock(mutex_);
    ReadEvents();
}

void FolderWatch::Run() {
    NameThisThread("folder watch");
    pollfd waits[2] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
    for (;;) {
        if (::poll(waits, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (waits[1].revents != 0) {
            return;
        }
        if (waits[0].revents != 0) {
            std::lock_guard lock(mutex_);
            ReadEvents();
        }
    }
}

// Called with the lock held.
void FolderWatch::ReadEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    bool told = false;
    for (;;) {
        const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
        if (length <= 0) {
            break;  // EAGAIN: all read
        }
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            at += ssize_t(sizeof event + event.len);
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                told = true;  // events were lost: one of them may have been ours
            } else if (event.wd == watch_ && (event.mask & kFolderLost) != 0) {
                if ((event.mask & IN_IGNORED) == 0) {
                    ::inotify_rm_watch(inotify_, watch_);
                }
                watch_ = -1;
                told = true;
            } else if (event.wd == watch_ && event.len > 0 &&
                       (watched_ == Watched::EveryEntry || name_ == name)) {
                told = true;
            }
        }
    }
    if (told) {
        changed_ = true;
        if (on_change_) {
            on_change_();
        }
    }
}

}  // namespace platform
