#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// True for the file systems whose changes inotify reports wherever they are made: local disks
// and memory. A network share (NFS, SMB, 9p) or a FUSE file system is written to by others
// whom the kernel here does not see, so its folders are polled.
bool ChangesSeenHere(long file_system_type);

// Word that a file may have come at a path, so that a poll that found nothing there can rest
// until then instead of looking every 200 ms. inotify watches the path's folder for the file's
// name (created, written and closed, moved in, its attributes changed); an overflow of the
// kernel's queue, and the folder going away or being replaced, are changes too. A thread of its
// own reads the events and calls `on_change` (from that thread: it must only pass the word on);
// without `on_change` there is no thread, and only Drain reads them.
class FolderWatch {
  public:
    // What is watched: the one name of `path` in its folder, or every entry of the folder that
    // `path` names (one made, written, moved in or out, removed, its attributes changed).
    enum class Watched { OneName, EveryEntry };

    FolderWatch(const std::string& path, std::function<void()> on_change,
                Watched watched = Watched::OneName);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // True while the folder is watched: then no change means nothing came at the path. False
    // where inotify does not see every change (see ChangesSeenHere), or while the folder is
    // gone; each call then tries to watch it again (the folder came back, or was replaced).
    bool Watching();
    // True once for any change since the last call.
    bool TakeChanged() { return changed_.exchange(false); }
    // Whether a change came since the last ClearChanged (or TakeChanged), without taking it.
    bool Changed() const { return changed_; }
    void ClearChanged() { changed_ = false; }
    // Reads what the kernel has already queued on the calling thread, at once (tests on
    // virtual time, where the thread's work takes no time).
    void Drain();

  private:
    void Run();
    void ReadEvents();

    std::string folder_;
    std::string name_;
    Watched watched_;
    std::function<void()> on_change_;
    int inotify_ = -1;
    int stop_ = -1;        // an eventfd that ends the thread
    std::mutex mutex_;     // one reader of the events at a time; guards watch_
    int watch_ = -1;       // -1: not watched
    bool remote_ = false;  // the folder is on a file system whose changes are not all seen
    std::atomic<bool> changed_{false};
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace platform
