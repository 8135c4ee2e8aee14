#include "toolkit/control.h"

#include <gtest/gtest.h>

#include "toolkit/canvas.h"
#include "toolkit/panel.h"

namespace {

using pixels::Rect;
using toolkit::Control;

TEST(Constraints, LimitsApplyToTheSizeAndToEachOther) {
    Control view;
    view.SetBounds(0, 0, 100, 100);
    view.SetMaxWidth(80);
    EXPECT_EQ(view.Width(), 80);
    view.SetMinWidth(90);  // a minimum above the maximum raises the maximum
    EXPECT_EQ(view.GetConstraints().MaxWidth, 90);
    EXPECT_EQ(view.Width(), 90);
    view.SetMaxWidth(50);  // a maximum below the minimum lowers the minimum
    EXPECT_EQ(view.GetConstraints().MinWidth, 50);
    EXPECT_EQ(view.Width(), 50);
    view.SetWidth(500);
    EXPECT_EQ(view.Width(), 50);
    view.SetMaxWidth(0);  // no limit
    view.SetWidth(500);
    EXPECT_EQ(view.Width(), 500);

    view.SetMinHeight(150);
    EXPECT_EQ(view.Height(), 150);
    view.SetHeight(10);
    EXPECT_EQ(view.Height(), 150);
    view.SetMaxHeight(120);
    EXPECT_EQ(view.GetConstraints().MinHeight, 120);
    EXPECT_EQ(view.Height(), 120);
}

TEST(Anchors, ViewsKeepTheirDistancesWithinTheirLimits) {
    toolkit::Panel panel;
    panel.SetBounds(0, 0, 894, 488);
    Control background;
    background.SetParent(&panel);
    background.SetAlign(toolkit::Align::Client);
    EXPECT_EQ(background.BoundsRect(), (Rect{1, 1, 892, 486}));  // inside the bevel

    Control view;
    view.SetParent(&panel);
    view.SetBounds(9, 41, 424, 432);
    view.SetAnchors(toolkit::kAnchorLeft | toolkit::kAnchorTop | toolkit::kAnchorRight |
                    toolkit::kAnchorBottom);
    Control corner;
    corner.SetParent(&panel);
    corner.SetBounds(800, 400, 10, 10);
    corner.SetAnchors(toolkit::kAnchorRight | toolkit::kAnchorBottom);

    panel.SetBounds(0, 0, 1000, 600);
    EXPECT_EQ(background.BoundsRect(), (Rect{1, 1, 998, 598}));
    EXPECT_EQ(view.BoundsRect(), (Rect{9, 41, 530, 544}));
    EXPECT_EQ(corner.BoundsRect(), (Rect{906, 512, 10, 10}));

    // A size cut by the limits while following the parent keeps the distance as it was.
    view.SetMaxWidth(600);
    panel.SetBounds(0, 0, 1100, 600);
    EXPECT_EQ(view.Width(), 600);
    panel.SetBounds(0, 0, 894, 600);
    EXPECT_EQ(view.Width(), 424);
    // A size that a change of the limits gave is kept as the new distance.
    view.SetMinWidth(500);
    EXPECT_EQ(view.Width(), 500);
    panel.SetBounds(0, 0, 994, 600);
    EXPECT_EQ(view.Width(), 600);
}

TEST(Control, PaintOrderAndSendToBack) {
    Control parent, a, b, c;
    a.SetParent(&parent);
    b.SetParent(&parent);
    c.SetParent(&parent);
    c.SendToBack();
    EXPECT_EQ(parent.Children(), (std::vector<Control*>{&c, &a, &b}));
}

// A control that records its paintings and is opaque when asked to be.
struct Recorder : Control {
    bool opaque = false;
    std::vector<Rect>* painted = nullptr;
    void Paint(toolkit::Canvas& canvas, toolkit::PaintErrors&) override {
        painted->push_back(canvas.VisibleArea());
    }
    bool Opaque() const override { return opaque; }
};

// Whatever an opaque child covers entirely is not painted beneath it; where the area to paint
// reaches past it, everything is painted.
TEST(Control, WhatAnOpaqueChildCoversIsNotPaintedBeneathIt) {
    std::vector<Rect> parent_painted, under_painted, top_painted;
    Recorder parent, under, top;
    parent.painted = &parent_painted;
    under.painted = &under_painted;
    top.painted = &top_painted;
    parent.SetBounds(0, 0, 100, 100);
    under.SetParent(&parent);
    under.SetBounds(0, 0, 100, 100);
    top.SetParent(&parent);
    top.SetBounds(10, 10, 50, 50);
    top.opaque = true;
    pixels::Bitmap frame(100, 100);
    toolkit::PaintErrors errors;

    toolkit::Canvas inside = toolkit::Canvas(frame).ClippedTo({20, 20, 10, 10});
    parent.PaintTree(inside, errors);
    EXPECT_TRUE(parent_painted.empty());
    EXPECT_TRUE(under_painted.empty());
    EXPECT_EQ(top_painted, (std::vector<Rect>{{10, 10, 10, 10}}));

    toolkit::Canvas across = toolkit::Canvas(frame).ClippedTo({50, 50, 20, 20});
    parent.PaintTree(across, errors);
    EXPECT_EQ(parent_painted.size(), 1u);
    EXPECT_EQ(under_painted.size(), 1u);
    EXPECT_EQ(top_painted.size(), 2u);

    top.opaque = false;
    parent.PaintTree(inside, errors);
    EXPECT_EQ(parent_painted.size(), 2u);
}

}  // namespace
