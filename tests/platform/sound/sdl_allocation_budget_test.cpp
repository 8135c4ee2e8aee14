#include "platform/sound/sdl_allocation_budget.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace {

using platform::SdlAllocationBudget;

constexpr std::int64_t kMebibyte = 1024 * 1024;

// What a budget gives back is what it counted: a block from before it gives nothing, and many
// small blocks (whose usable size is larger than asked) give back no more than they took.
TEST(SdlAllocationBudget, FreesGiveBackWhatWasCounted) {
    { SdlAllocationBudget install(0); }  // SDL allocates through the budget's functions now
    void* from_before = SDL_malloc(kMebibyte);
    ASSERT_NE(from_before, nullptr);
    {
        SdlAllocationBudget budget(kMebibyte);
        SDL_free(from_before);
        EXPECT_EQ(SDL_malloc(kMebibyte + kMebibyte / 2), nullptr);
        EXPECT_TRUE(budget.Exceeded());
    }
    {
        SdlAllocationBudget budget(kMebibyte);
        for (int i = 0; i < 200000; ++i) {
            SDL_free(SDL_malloc(1));
        }
        EXPECT_EQ(SDL_malloc(2 * kMebibyte), nullptr);
    }
    {
        // Grown and shrunk in place or moved, a block is counted at its size now.
        SdlAllocationBudget budget(kMebibyte);
        void* block = SDL_malloc(100);
        for (int i = 0; i < 1000; ++i) {
            block = SDL_realloc(block, std::size_t(512 * 1024 + i % 2 * 1024));
            ASSERT_NE(block, nullptr);
            block = SDL_realloc(block, 100);
        }
        EXPECT_EQ(SDL_realloc(block, 2 * kMebibyte), nullptr);  // the block stands
        SDL_free(block);
        void* whole = SDL_malloc(kMebibyte - 4096);
        EXPECT_NE(whole, nullptr);
        SDL_free(whole);
        EXPECT_EQ(SDL_malloc(kMebibyte + 4096), nullptr);
    }
}

}  // namespace
