#include <gtest/gtest.h>

#include "app/form1.h"
#include "toolkit/control.h"

namespace {

using platform::Rect;
using toolkit::Control;

TEST(Half, ToTheNearestAnExactHalfToTheEvenNeighbour) {
    const std::pair<int, int> cases[] = {{1920, 960}, {1366, 683}, {767, 384}, {765, 382},
                                         {1, 0},      {3, 2},      {5, 2},     {0, 0}};
    for (auto [n, half] : cases) {
        EXPECT_EQ(app::Half(n), half) << n;
    }
}

// The start-up sequence's steps on the slide view, for a screen of W x H.
Rect LayOutSlideView(int W, int H) {
    Control view;
    view.SetBounds(9, 41, 424, 432);
    view.SetHeight(app::Half(H));
    view.SetWidth(app::Half(W) + 80);
    view.SetLeft(20);
    view.SetTop(40);
    view.SetMaxWidth(app::Half(W) + 80);
    view.SetMinWidth(app::Half(W) - 50);
    view.SetMinHeight(H - 90);
    view.SetMaxWidth(W);
    view.SetMinWidth(W - 40);
    return view.BoundsRect();
}

TEST(Constraints, WorkedExampleOfTheStartUpLayout) {
    EXPECT_EQ(LayOutSlideView(1920, 1080), (Rect{20, 40, 1880, 990}));
    EXPECT_EQ(LayOutSlideView(1366, 768), (Rect{20, 40, 1326, 678}));
    EXPECT_EQ(LayOutSlideView(240, 180), (Rect{20, 40, 200, 90}));
    // Narrow screens end at the smaller of W/2 + 80 and W; low ones at H/2.
    EXPECT_EQ(LayOutSlideView(200, 180).width, 180);
    EXPECT_EQ(LayOutSlideView(100, 180).width, 100);
    EXPECT_EQ(LayOutSlideView(1920, 150).height, 75);
    // Exact halves go to the even neighbour: 82.5 is 82 here, not 83.
    EXPECT_EQ(LayOutSlideView(1920, 165).height, 82);
    EXPECT_EQ(LayOutSlideView(165, 180).width, 162);
    EXPECT_EQ(LayOutSlideView(1366, 765), (Rect{20, 40, 1326, 675}));
}

}  // namespace
