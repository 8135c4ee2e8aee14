#include "platform/screen/x_outputs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kDummyConfig = INFOSCREEN_SOURCE_DIR "/tests/e2e/xorg-dummy-tv.conf";

// Xorg with the dummy driver (outputs whose modes RandR sets, as a TV's) on a display of its
// choosing, for the life of the object; none where Xorg is missing or we are not root.
class DummyScreen {
  public:
    DummyScreen() {
        int pipe_fds[2];
        if (::geteuid() != 0 || ::access("/usr/lib/xorg/Xorg", X_OK) != 0 ||
            ::pipe(pipe_fds) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            // Signals blocked in the test (a ChildProcess takes SIGTERM) are not the server's.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::close(pipe_fds[0]);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDERR_FILENO);
            const std::string fd = std::to_string(pipe_fds[1]);
            ::execlp("Xorg", "Xorg", "-displayfd", fd.c_str(), "-config", kDummyConfig, "-logfile",
                     "/dev/null", "-novtswitch", "-sharevts", "-noreset", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipe_fds[1]);
        std::FILE* from_server = ::fdopen(pipe_fds[0], "r");
        int number = -1;
        if (std::fscanf(from_server, "%d", &number) == 1) {
            display_ = ":" + std::to_string(number);
        }
        std::fclose(from_server);
    }
    ~DummyScreen() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// A notice that arrives while a round trip runs (Read, Light) is read into Xlib's queue: the
// socket is not readable for it, so the keeper must ask for it before it sleeps.
TEST(XOutputs, ANoticeReadDuringARoundTripIsQueued) {
    DummyScreen screen;
    if (screen.Display().empty()) {
        GTEST_SKIP() << "no Xorg, or not root";
    }
    platform::XOutputs outputs(screen.Display());
    const std::vector<platform::OutputState> before = outputs.Read(true);
    ASSERT_FALSE(before.empty());
    // Another client sets the output's mode: the server sends us notices.
    auto set_mode = [&](const std::string& mode) {
        const std::string command = "xrandr -d " + screen.Display() + " --output " +
                                    before[0].name + " --mode " + mode + " >/dev/null 2>&1";
        return std::system(command.c_str());
    };
    ASSERT_EQ(set_mode("1920x1080"), 0);
    outputs.Read(false);
    outputs.TakeChanges();
    EXPECT_FALSE(outputs.QueuedChanges());
    ASSERT_EQ(set_mode("1024x768"), 0);
    const std::vector<platform::OutputState> after = outputs.Read(false);  // a round trip
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0].mode, "1024x768");
    // Read off the socket with the round trip's reply: waiting on the socket would not see it.
    pollfd wait_for{outputs.EventFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&wait_for, 1, 0), 0);
    EXPECT_TRUE(outputs.QueuedChanges());
    EXPECT_TRUE(outputs.TakeChanges());
    EXPECT_FALSE(outputs.QueuedChanges());
}

// Lighting an output in a mode it offers sets that mode and sizes the screen for it; a mode,
// an output or a turn that is not there is refused with the reason.
TEST(XOutputs, LightsAnOutputInAModeItOffers) {
    DummyScreen screen;
    if (screen.Display().empty()) {
        GTEST_SKIP() << "no Xorg, or not root";
    }
    platform::XOutputs outputs(screen.Display());
    const std::string name = outputs.Read(true).at(0).name;
    outputs.Light(name, "1024x768", platform::Turn::Normal);
    EXPECT_EQ(outputs.Read(false).at(0).mode, "1024x768");
    EXPECT_EQ(outputs.ScreenSize(), (pixels::Size{1024, 768}));
    outputs.Light(name, "1920x1080", platform::Turn::Normal);
    EXPECT_EQ(outputs.ScreenSize(), (pixels::Size{1920, 1080}));
    // The dummy driver turns nothing, as some drivers do.
    EXPECT_THROW(outputs.Light(name, "1024x768", platform::Turn::Left), std::runtime_error);
    EXPECT_THROW(outputs.Light(name, "1234x567", platform::Turn::Normal), std::runtime_error);
    EXPECT_THROW(outputs.Light("HDMI-9", "1024x768", platform::Turn::Normal), std::runtime_error);
}

}  // namespace
