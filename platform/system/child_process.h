#pragma once

#include <string>
#include <vector>

namespace platform {

// One program run as our child, and the signals about it (its end, a stop asked of us) as a
// descriptor to wait on beside others. Takes SIGCHLD, SIGTERM, SIGINT and SIGHUP from the
// moment it is made: one per process.
class ChildProcess {
  public:
    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Readable when a signal came.
    int SignalFd() const;
    // Runs the program (argv[0] looked up in PATH) with our environment and signals as they
    // were before. Throws std::runtime_error when it cannot be started.
    void Start(const std::vector<std::string>& argv);
    bool Running() const { return pid_ > 0; }

    struct Signals {
        bool child_ended = false;
        bool stop_asked = false;
    };
    // Reads the signals that came and reaps the child if it ended.
    Signals TakeSignals();
    // Asks the child to end (SIGTERM) and waits for it, `milliseconds` at most before SIGKILL.
    // A stop asked of us meanwhile stays to be read: SignalFd is readable after.
    void Stop(int milliseconds);
    // How the last child ended, as a shell tells it: its status, or 128 + the signal.
    int ExitStatus() const { return exit_status_; }

  private:
    void Reap(bool wait);
    // Reads the signals that came; a stop asked is kept in stop_asked_.
    void DrainSignals();

    int signal_fd_ = -1;
    int pid_ = 0;
    int exit_status_ = 0;
    bool stop_asked_ = false;
    int stop_signal_ = 0;  // the last signal that asked for a stop
};

}  // namespace platform
