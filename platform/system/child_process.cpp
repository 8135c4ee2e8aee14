#include "platform/system/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

sigset_t TakenSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&set, signal);
    }
    return set;
}

}  // namespace

ChildProcess::ChildProcess() {
    const sigset_t set = TakenSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
    signal_fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signal_fd_ < 0) {
        throw std::runtime_error(std::string("signalfd: ") + std::strerror(errno));
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        Stop(5000);
    }
    close(signal_fd_);
}

int ChildProcess::SignalFd() const {
    return signal_fd_;
}

void ChildProcess::Start(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error(std::string("cannot start a process: ") + std::strerror(errno));
    }
    if (pid == 0) {
        const sigset_t set = TakenSignals();
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        execvp(args[0], args.data());
        // Only async-signal-safe calls between fork and exec, then the shell's status for it.
        const char text[] = "cannot run the display program\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
        _exit(127);
    }
    pid_ = pid;
}

void ChildProcess::DrainSignals() {
    signalfd_siginfo info{};
    while (read(signal_fd_, &info, sizeof info) == ssize_t(sizeof info)) {
        if (info.ssi_signo != SIGCHLD) {
            stop_asked_ = true;
            stop_signal_ = int(info.ssi_signo);
        }
    }
}

ChildProcess::Signals ChildProcess::TakeSignals() {
    DrainSignals();
    Signals signals;
    signals.stop_asked = stop_asked_;
    stop_asked_ = false;
    // A SIGCHLD may have been read by a wait in Stop: whether the child ended is asked of it.
    Reap(false);
    signals.child_ended = pid_ == 0;
    return signals;
}

void ChildProcess::Reap(bool wait) {
    if (pid_ <= 0) {
        return;
    }
    int status = 0;
    const pid_t done = waitpid(pid_, &status, wait ? 0 : WNOHANG);
    if (done != pid_) {
        return;
    }
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = 0;
}

void ChildProcess::Stop(int milliseconds) {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (pid_ > 0) {
        Reap(false);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (pid_ <= 0 || left.count() <= 0) {
            break;
        }
        pollfd wait_for{signal_fd_, POLLIN, 0};
        poll(&wait_for, 1, int(std::min<long long>(left.count(), 100)));
        DrainSignals();  // a stop asked meanwhile is kept for TakeSignals
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Reap(true);
    }
    // A stop asked while we waited is raised again: the descriptor stays readable until
    // TakeSignals, so a caller that starts the program again still sees it.
    if (stop_asked_) {
        stop_asked_ = false;
        raise(stop_signal_);
    }
}

}  // namespace platform
