#pragma once

#include <chrono>
#include <optional>

namespace platform {

struct Readiness {
    bool first = false;
    bool second = false;
};

// Waits until either descriptor is readable, or `timeout` passed (none: no end). A signal
// that interrupts the wait counts as nothing ready.
Readiness WaitForEither(int first, int second, std::optional<std::chrono::milliseconds> timeout);

}  // namespace platform
