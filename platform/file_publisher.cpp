#include "platform/file_publisher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files.h"
#include "platform/log.h"

namespace platform {
namespace {

std::string TemporaryNameFor(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name) + "." + path.substr(name) + ".tmp";
}

// Writes the whole content to a new file; returns 0 or the error number.
int WriteWhole(const std::string& path, const std::vector<std::uint8_t>& content) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return errno;
    }
    std::size_t done = 0;
    int error = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            error = written < 0 ? errno : EIO;
            break;
        }
        done += std::size_t(written);
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

}  // namespace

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
    changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
}

void FilePublisher::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) {
            return;
        }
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
    const std::string temporary = TemporaryNameFor(path);
    int error = WriteWhole(temporary, content);
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error == 0) {
        failing_.erase(path);
        return;
    }
    ::unlink(temporary.c_str());
    if (failing_.insert(path).second) {
        LogLine("cannot write \"" + path + "\": " + SystemErrorText(error));
    }
}

}  // namespace platform
