/*
 * Callers leave contents in a map keyed by path, and one writer thread takes them out and writes
 * them. The mutex guards the map and both flags, but is released during the write itself. One
 * condition variable serves both the writer and Flush, hence notify_all.
 */
#include "platform/file_publisher.h"

#include <utility>

#include "platform/files.h"
#include "platform/log.h"

namespace platform {
FilePublisher::FilePublisher() : thread_([this] { Run(); }) {}

FilePublisher::~FilePublisher() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void FilePublisher::Publish(const std::string& path, std::vector<std::uint8_t> content) {
    {
        std::lock_guard lock(mutex_);
        waiting_[path] = std::move(content);
    }
    changed_.notify_all();
}

void FilePublisher::Flush() {
    std::unique_lock lock(mutex_);
    // An empty map is not enough: the entry being written has already left it, and only writing_
    // still shows it.
    changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
}

void FilePublisher::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) {
            return;
        }
        // The extracted node owns its path and content, so Write can use them unlocked while
        // Publish adds the same path anew.
        auto next = waiting_.extract(waiting_.begin());
        writing_ = true;
        lock.unlock();
        Write(next.key(), next.mapped());
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

void FilePublisher::Write(const std::string& path, const std::vector<std::uint8_t>& content) {
    const int error =
        ReplaceWholeFile(path, {reinterpret_cast<const char*>(content.data()), content.size()});
    if (error == 0) {
        failing_.erase(path);
        return;
    }
    if (failing_.insert(path).second) {
        LogLine("cannot write \"" + path + "\": " + SystemErrorText(error));
    }
}

}  // namespace platform
