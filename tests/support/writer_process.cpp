/*
 * Forks a child that stops halfway through writing a file, with one pipe reporting that it is
 * ready and another telling it to finish.
 */
#include "tests/support/writer_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

WriterProcess::WriterProcess(const std::string& path, const std::string& content) {
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) {
        throw std::runtime_error("pipe");
    }
    child_ = ::fork();
    if (child_ == 0) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Half goes out before the ready byte: 5 bytes split into 2 now and 3 after the command.
        ssize_t ignored = ::write(fd, content.data(), content.size() / 2);
        char ready = 'r';
        ignored = ::write(from_child[1], &ready, 1);
        char command;
        ignored = ::read(to_child[0], &command, 1);
        ignored =
            ::write(fd, content.data() + content.size() / 2, content.size() - content.size() / 2);
        (void)ignored;
        ::close(fd);
        ::_exit(0);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    command_ = to_child[1];
    char ready;
    // The parent's copy of the write end is closed by now, so a child that dies early gives end of
    // file here, not an endless wait.
    if (::read(from_child[0], &ready, 1) != 1) {
        throw std::runtime_error("writer did not start");
    }
    ::close(from_child[0]);
}

WriterProcess::~WriterProcess() {
    Close();
}

void WriterProcess::Close() {
    if (child_ <= 0) {
        return;
    }
    char go = 'c';
    ssize_t ignored = ::write(command_, &go, 1);
    (void)ignored;
    ::close(command_);
    int status = 0;
    ::waitpid(child_, &status, 0);
    // Marks the child as reaped, so the destructor does nothing after an explicit Close().
    child_ = -1;
}

}  // namespace testing_support
