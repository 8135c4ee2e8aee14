/*
 * Forks a child that gives up root and runs the parent's steps in turn with it over two pipes. The
 * child's "r" byte asks for a step and the parent's "g" byte says it is done, so a step runs while
 * the child waits. The child's exit status carries its verdict back.
 */
#include "tests/support/as_nobody.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testing_support {

void AsNobody(const std::function<bool(const std::function<bool()>& halfway)>& child,
              const std::function<void()>& between) {
    AsNobody(child, std::vector<std::function<void()>>{between});
}

void AsNobody(const std::function<bool(const std::function<bool()>& halfway)>& child,
              const std::vector<std::function<void()>>& steps) {
    int to_parent[2];
    int to_child[2];
    ASSERT_EQ(::pipe(to_parent), 0);
    ASSERT_EQ(::pipe(to_child), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the user is no longer root, setgid would be refused.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(3);
        }
        auto halfway = [&] {
            char byte = 0;
            return ::write(to_parent[1], "r", 1) == 1 && ::read(to_child[0], &byte, 1) == 1;
        };
        ::_exit(child(halfway) ? 0 : 1);
    }
    char byte = 0;
    for (const std::function<void()>& step : steps) {
        if (::read(to_parent[0], &byte, 1) != 1) {
            break;  // the child ended before this step
        }
        step();
        ASSERT_EQ(::write(to_child[1], "g", 1), 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Exit code 1 means the child returned false, 3 that switching group or user failed; death by
    // a signal fails the test too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]}) {
        ::close(fd);
    }
}

}  // namespace testing_support
