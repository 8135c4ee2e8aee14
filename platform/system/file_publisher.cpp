/*
 * Hands file contents from callers to one detached writer thread through a map guarded by a mutex.
 * Publish fills the map, Run takes out one entry at a time and writes it with the lock released,
 * and Flush and the destructor wait on the same condition variable for its progress. Publisher and
 * thread share ownership of the state, so the thread can outlast the publisher.
 */
#include "platform/system/file_publisher.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "platform/system/log.h"

namespace platform {

struct FilePublisher::State {
    WriteFunction write;
    std::mutex mutex;
    std::condition_variable changed;
    // Keyed by path: two Publish calls for one path before its write begins leave one entry, the
    // later content.
    std::map<std::string, std::vector<std::uint8_t>> waiting;
    // Set while the lock is released for a write. The entry has left waiting by then, so Flush has
    // to check both.
    bool writing = false;
    bool stopping = false;
    bool stopped = false;  // the thread has returned
    std::set<std::string> failing;
};

FilePublisher::FilePublisher(WriteFunction write) : state_(std::make_shared<State>()) {
    state_->write = std::move(write);
    std::thread([state = state_] { Run(state); }).detach();
}

FilePublisher::~FilePublisher() {
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->waiting.clear();
    state_->changed.notify_all();
    // A write that hangs (a share gone away) is left to finish on its own: the thread keeps
    // its state alive and returns once the write does, touching nothing of ours.
    if (!state_->changed.wait_for(lock, std::chrono::milliseconds(kStopWaitMillis),
                                  [this] { return state_->stopped; })) {
        LogLine("a file write still hangs at the end; the program ends without it");
    }
}

void FilePublisher::Publish(const std::string& path, std::vector<std::uint8_t> content) {
    {
        std::lock_guard lock(state_->mutex);
        state_->waiting[path] = std::move(content);
    }
    state_->changed.notify_all();
}

void FilePublisher::Flush() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [this] { return state_->waiting.empty() && !state_->writing; });
}

bool FilePublisher::LastWriteFailed(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    return state_->failing.count(path) != 0;
}

void FilePublisher::Run(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->stopping || !state->waiting.empty(); });
        // Tested before the map is looked at, so stopping wins over waiting entries.
        if (state->stopping) {
            state->stopped = true;
            state->changed.notify_all();
            return;
        }
        // The node is moved out of the map whole: path and content stay valid without the lock,
        // while Publish may add the same path again.
        auto next = state->waiting.extract(state->waiting.begin());
        state->writing = true;
        lock.unlock();
        const std::string& path = next.key();
        const std::vector<std::uint8_t>& content = next.mapped();
        std::optional<std::string> failure;
        try {
            state->write(path, {reinterpret_cast<const char*>(content.data()), content.size()});
        } catch (const FileError& error) {
            failure = error.what();
        }
        lock.lock();
        state->writing = false;
        if (!failure) {
            state->failing.erase(path);
        } else if (state->failing.insert(path).second) {
            LogLine("cannot write \"" + path + "\": " + *failure);
        }
        state->changed.notify_all();
    }
}

}  // namespace platform
