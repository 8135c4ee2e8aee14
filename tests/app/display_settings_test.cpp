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

}  // namespace
