#include "platform/system/child_process.h"

#include <poll.h>
#include <signal.h>

#include <gtest/gtest.h>

namespace {

using platform::ChildProcess;

bool Readable(int fd, int milliseconds) {
    pollfd wait_for{fd, POLLIN, 0};
    return ::poll(&wait_for, 1, milliseconds) == 1;
}

// How the program ended, as a shell tells it, once its end is on the descriptor.
int EndOf(ChildProcess& child) {
    while (Readable(child.SignalFd(), 10000)) {
        if (child.TakeSignals().child_ended) {
            return child.ExitStatus();
        }
    }
    return -1;
}

TEST(ChildProcess, ItsEndIsSeenWithItsStatus) {
    ChildProcess child;
    child.Start({"sh", "-c", "exit 3"});
    EXPECT_EQ(EndOf(child), 3);
    EXPECT_FALSE(child.Running());
    child.Start({"no-such-program-here"});
    EXPECT_EQ(EndOf(child), 127);
    child.Start({"sleep", "30"});
    child.Stop(5000);
    EXPECT_EQ(child.ExitStatus(), 128 + SIGTERM);
    EXPECT_FALSE(child.TakeSignals().stop_asked);
}

// A stop asked of us while the program is being stopped (to start it again) is not swallowed:
// the descriptor stays readable, and TakeSignals says so.
TEST(ChildProcess, AStopAskedWhileStoppingStaysToBeRead) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        ChildProcess child;
        child.Start({"sleep", "30"});
        ::raise(signal);  // pending until the wait in Stop reads it
        child.Stop(5000);
        EXPECT_TRUE(Readable(child.SignalFd(), 0)) << signal;
        EXPECT_TRUE(child.TakeSignals().stop_asked) << signal;
        EXPECT_FALSE(child.TakeSignals().stop_asked) << signal;
    }
}

}  // namespace
