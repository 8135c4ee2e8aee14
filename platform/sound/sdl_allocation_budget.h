#pragma once

#include <cstdint>

namespace platform {

// A limit on what SDL and its libraries allocate on the calling thread while an instance
// lasts: an allocation that would pass it fails (SDL's decoders then stop where they are), and
// Exceeded says so afterwards. Only this thread's allocations in the scope are counted; SDL's
// other ones (the window's pixels, the audio thread's buffers) are not. The first instance
// hands SDL allocation functions of its own, which are the C library's with the count.
class SdlAllocationBudget {
  public:
    explicit SdlAllocationBudget(std::int64_t bytes);
    ~SdlAllocationBudget();
    SdlAllocationBudget(const SdlAllocationBudget&) = delete;
    SdlAllocationBudget& operator=(const SdlAllocationBudget&) = delete;

    // True when an allocation was refused for the budget.
    bool Exceeded() const;
};

}  // namespace platform
