/*
 * Checks that app::Half rounds exact halves to even: 767 gives 383.5, so 384; 765 gives 382.5, so
 * 382.
 */
#include <gtest/gtest.h>

#include "app/start_up.h"

namespace {

TEST(Half, ToTheNearestAnExactHalfToTheEvenNeighbour) {
    const std::pair<int, int> cases[] = {{1920, 960}, {1366, 683}, {767, 384}, {765, 382},
                                         {1, 0},      {3, 2},      {5, 2},     {0, 0}};
    for (auto [n, half] : cases) {
        EXPECT_EQ(app::Half(n), half) << n;
    }
}

}  // namespace
