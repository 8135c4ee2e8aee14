#pragma once

#include <functional>
#include <vector>

namespace testing_support {

// Runs `child` in a forked process as the user "nobody" (its result is the test's); the child
// calls `halfway` to let `between` run in this process (as root) and then goes on. Needs root.
void AsNobody(const std::function<bool(const std::function<bool()>& halfway)>& child,
              const std::function<void()>& between);
// The same with several steps: each call of `halfway` in the child runs the next of them.
void AsNobody(const std::function<bool(const std::function<bool()>& halfway)>& child,
              const std::vector<std::function<void()>>& steps);

}  // namespace testing_support
