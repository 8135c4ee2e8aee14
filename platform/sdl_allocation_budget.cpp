#include "platform/sdl_allocation_budget.h"

#include <SDL.h>
#include <malloc.h>

#include <cstdlib>
#include <limits>
#include <mutex>

namespace platform {
namespace {

// The count runs on the thread that holds a budget, while it holds it. The functions are the
// C library's, which SDL uses by default, so memory taken before they were set is freed the
// same way.
thread_local bool counting = false;
thread_local std::int64_t budget_left = 0;
thread_local bool exceeded = false;

bool TakeFromBudget(std::size_t bytes) {
    if (!counting) {
        return true;
    }
    if (std::int64_t(bytes) > budget_left) {
        exceeded = true;
        return false;
    }
    budget_left -= std::int64_t(bytes);
    return true;
}

void GiveToBudget(std::size_t bytes) {
    if (counting) {
        budget_left += std::int64_t(bytes);
    }
}

void* BoundedMalloc(std::size_t size) {
    return TakeFromBudget(size) ? std::malloc(size) : nullptr;
}

void* BoundedCalloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) {
        return nullptr;
    }
    return TakeFromBudget(count * size) ? std::calloc(count, size) : nullptr;
}

void* BoundedRealloc(void* memory, std::size_t size) {
    const std::size_t old = memory != nullptr ? ::malloc_usable_size(memory) : 0;
    if (size > old && !TakeFromBudget(size - old)) {
        return nullptr;
    }
    void* grown = std::realloc(memory, size);
    if (size < old) {
        GiveToBudget(old - size);
    }
    return grown;
}

void Free(void* memory) {
    if (memory != nullptr) {
        GiveToBudget(::malloc_usable_size(memory));
    }
    std::free(memory);
}

}  // namespace

SdlAllocationBudget::SdlAllocationBudget(std::int64_t bytes) {
    static std::once_flag bounded;
    std::call_once(bounded, [] {
        SDL_SetMemoryFunctions(BoundedMalloc, BoundedCalloc, BoundedRealloc, Free);
    });
    counting = true;
    budget_left = bytes;
    exceeded = false;
}

SdlAllocationBudget::~SdlAllocationBudget() {
    counting = false;
}

bool SdlAllocationBudget::Exceeded() const {
    return exceeded;
}

}  // namespace platform
