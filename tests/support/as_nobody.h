#pragma once

#include <functional>

namespace testing_support {

// Runs `child` in a forked process as the user "nobody" (its result is the test's); the child
// calls `halfway` to let `between` run in this process (as root) and then goes on. Needs root.
void AsNobody(const std::function<bool(const std::function<bool()>& halfway)>& child,
              const std::function<void()>& between);

}  // namespace testing_support
