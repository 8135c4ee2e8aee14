#include "platform/sound/sdl_allocation_budget.h"

#include <SDL.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

// The count runs on the thread that holds a budget, while it holds it. The functions are the
// C library's, which SDL uses by default, so memory taken before they were set is freed the
// same way. Each block allocated in the count is counted at its usable size and given back at
// the same size when it is freed or moved; a block from before the count gives nothing back.
thread_local bool counting = false;
thread_local std::int64_t budget_left = 0;
thread_local bool exceeded = false;
// Keyed by address: a block that realloc moved is given back by the address it had, which is no
// pointer to use once freed.
thread_local std::unordered_map<std::uintptr_t, std::size_t> counted;

std::uintptr_t AddressOf(const void* memory) {
    return reinterpret_cast<std::uintptr_t>(memory);
}

// True when `bytes` more may be taken; otherwise the budget is exceeded.
bool Fits(std::size_t bytes) {
    if (!counting || std::int64_t(bytes) <= budget_left) {
        return true;
    }
    exceeded = true;
    return false;
}

void Count(void* memory) {
    if (counting && memory != nullptr) {
        const std::size_t usable = ::malloc_usable_size(memory);
        counted[AddressOf(memory)] = usable;
        budget_left -= std::int64_t(usable);
    }
}

// What the block was counted at (0 for one from before the count), given back.
std::size_t Uncount(std::uintptr_t address) {
    const auto block = counted.find(address);
    if (!counting || block == counted.end()) {
        return 0;
    }
    const std::size_t usable = block->second;
    budget_left += std::int64_t(usable);
    counted.erase(block);
    return usable;
}

void* BoundedMalloc(std::size_t size) {
    if (!Fits(size)) {
        return nullptr;
    }
    void* memory = std::malloc(size);
    Count(memory);
    return memory;
}

void* BoundedCalloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) {
        return nullptr;
    }
    if (!Fits(count * size)) {
        return nullptr;
    }
    void* memory = std::calloc(count, size);
    Count(memory);
    return memory;
}

void* BoundedRealloc(void* memory, std::size_t size) {
    const std::uintptr_t address = AddressOf(memory);
    const auto block = counted.find(address);
    const std::size_t old = counting && block != counted.end() ? block->second : 0;
    if (size > old && !Fits(size - old)) {
        return nullptr;
    }
    void* moved = std::realloc(memory, size);
    if (moved == nullptr && size != 0) {
        return nullptr;  // the old block stands, counted as it was
    }
    Uncount(address);
    Count(moved);
    return moved;
}

void Free(void* memory) {
    Uncount(AddressOf(memory));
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
    counted.clear();
}

SdlAllocationBudget::~SdlAllocationBudget() {
    counting = false;
    counted.clear();  // what is freed from now on is no longer counted
}

bool SdlAllocationBudget::Exceeded() const {
    return exceeded;
}

}  // namespace platform
