/*
 * Bounds the wait for a folder check that may block, by running it on a detached thread. Answers
 * sets asked and wakes that thread; Run makes the check, clears asked, raises finished and signals
 * done. The mutex guards these fields, while answering_ stays with the caller's side.
 */
#include "platform/requests/folder_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/system/log.h"

namespace platform {

// One thread for the probe's checks, woken for each; it holds the shared state, so a check that
// hangs past the probe's end touches nothing that is gone.
struct FolderProbe::Shared {
    Check check;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    bool asked = false;  // a check is wanted or under way
    bool stopping = false;
    std::uint64_t finished = 0;  // checks returned so far

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return asked || stopping; });
            if (stopping) {
                return;
            }
            // Unlocked during the check, so that a hanging one blocks neither Answers nor the
            // destructor.
            lock.unlock();
            check();
            lock.lock();
            asked = false;
            ++finished;
            done.notify_all();
        }
    }
};

FolderProbe::FolderProbe(std::string folder, Millis bound, Check check)
    : folder_(std::move(folder)), bound_(bound), shared_(std::make_shared<Shared>()) {
    // The default check owns a copy of the folder's name, as it may outlive the probe. An open
    // that fails still counts as an answer: only returning in time matters.
    shared_->check = check ? std::move(check) : [folder = folder_] {
        const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    };
    std::thread([shared = shared_] { shared->Run(); }).detach();
}

FolderProbe::~FolderProbe() {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    shared_->wake.notify_all();
}

bool FolderProbe::Answers() {
    std::unique_lock lock(shared_->mutex);
    if (shared_->asked) {
        Said(false);  // the last check still hangs
        return false;
    }
    shared_->asked = true;
    // With finished at 4, the wait is for 5, so a spurious wakeup is not taken for an answer.
    // After a timeout asked stays true until the late check returns; the next call after that
    // starts a fresh one.
    const std::uint64_t until = shared_->finished + 1;
    shared_->wake.notify_all();
    const bool answered = shared_->done.wait_for(lock, std::chrono::milliseconds(bound_),
                                                 [&] { return shared_->finished >= until; });
    lock.unlock();
    Said(answered);
    return answered;
}

void FolderProbe::Said(bool answers) {
    // answering_ starts true, so a first check that answers logs nothing.
    if (answers == answering_) {
        return;
    }
    answering_ = answers;
    LogLine(answers ? "the request folder \"" + folder_ + "\" answers again"
                    : "the request folder \"" + folder_ + "\" does not answer within " +
                          std::to_string(bound_) +
                          " ms (its file server is away, or the mount hangs): no request is " +
                          "taken until it does; looked at again at each poll");
}

}  // namespace platform
