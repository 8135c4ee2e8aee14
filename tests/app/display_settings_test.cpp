#include "app/display_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplaySettings, TheSlideCacheBudgetIsAWholeNumberOfMebibytes) {
    const std::pair<const char*, std::optional<std::size_t>> cases[] = {
        {"128", std::size_t(128) << 20},
        {"0", 0},  // no slides kept
        {"1048576", std::size_t(1) << 40},
        {"1048577", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"64M", std::nullopt},
        {" 64", std::nullopt},
    };
    for (const auto& [text, bytes] : cases) {
        EXPECT_EQ(app::ParseMebibytes(text), bytes) << text;
    }
}

// By default the slide cache holds a rotation of 8 slides at the screen's size, at least
// 128 MiB, at most an eighth of the machine's memory.
TEST(DisplaySettings, TheDefaultSlideCacheFollowsTheScreenWithinTheMachinesMemory) {
    constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;
    const std::size_t full_hd_view = 1880 * 990 * 4;
    const std::size_t uhd_view = 3800 * 2070 * 4;
    struct Case {
        pixels::Size view;
        std::uint64_t memory;
        std::size_t budget;
    } const cases[] = {
        {{1880, 990}, 24 * kGiB, std::size_t(128) << 20},  // 16 of them fit
        {{3800, 2070}, 24 * kGiB, 8 * uhd_view},
        {{3800, 2070}, 1 * kGiB, std::size_t(128) << 20},  // a Pi 3: four of them
        {{1880, 990}, kGiB / 2, std::size_t(64) << 20},
        {{7640, 4230}, 0, 8 * std::size_t(7640) * 4230 * 4},  // memory not known: no cap
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::DefaultSlideCacheBytes(c.view, c.memory), c.budget)
            << c.view.width << "x" << c.view.height << " with " << c.memory;
    }
    EXPECT_GE(std::size_t(128) << 20, 16 * full_hd_view);
}

}  // namespace
