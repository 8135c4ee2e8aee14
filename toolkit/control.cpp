/*
 * Keeps a tree of rectangles laid out, redrawn and painted. Size changes meet in
 * SetBoundsInternal, which applies the limits, marks the old and new areas and makes the children
 * follow; they come back into it through FollowParent, so a resize runs down the tree. Redraw
 * requests go the other way, translated up to the top-level control. PaintTree later walks down
 * again, bottom child first, leaving out what is hidden. Parent and child pointers own nothing and
 * are kept in step by SetParent and the destructor.
 */
#include "toolkit/control.h"

#include <algorithm>

namespace toolkit {

Control::~Control() {
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // Children outlive their parent here: they are detached, not deleted, so they must not keep a
    // pointer to it.
    for (Control* child : children_) {
        child->parent_ = nullptr;
    }
}

void Control::SetParent(Control* parent) {
    if (parent == parent_) {
        return;
    }
    if (parent_ != nullptr) {
        // Must come before parent_ changes, as the old area is reported through the old parent.
        InvalidateInParent(bounds_);
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
        if (align_ == Align::Client) {
            FollowParent(parent_->ClientRect());
        }
        // Needed even after FollowParent, which does not record distances. They are measured
        // against the new parent, so the next resize does not use the old one's.
        RememberAnchorDistances();
    }
    Invalidate();
}

void Control::SendToBack() {
    if (parent_ == nullptr) {
        return;
    }
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.begin()) {
        // Moves this control to the front and keeps the others' order: [a, b, c] becomes [c, a, b]
        // for c.
        std::rotate(siblings.begin(), it, it + 1);
        Invalidate();
    }
}

void Control::SetBounds(int left, int top, int width, int height) {
    SetBoundsInternal({left, top, width, height}, Change::ByProgram);
}

void Control::SetBoundsInternal(Rect bounds, Change change) {
    const Constraints& c = constraints_;
    // A limit of 0 is skipped. The setters keep a nonzero maximum from falling below the minimum,
    // so the order of the two tests does not matter.
    if (c.MaxWidth > 0 && bounds.width > c.MaxWidth) {
        bounds.width = c.MaxWidth;
    } else if (c.MinWidth > 0 && bounds.width < c.MinWidth) {
        bounds.width = c.MinWidth;
    }
    if (c.MaxHeight > 0 && bounds.height > c.MaxHeight) {
        bounds.height = c.MaxHeight;
    } else if (c.MinHeight > 0 && bounds.height < c.MinHeight) {
        bounds.height = c.MinHeight;
    }
    // The anchors keep the distances that the program or the limits gave; a size that the
    // limits cut while following the parent leaves them as they were.
    const bool remember = change != Change::ByParent;
    if (bounds == bounds_) {
        // Bounds that stay the same can still need new distances, since the parent's client area
        // may have changed since they were last taken.
        if (remember) {
            RememberAnchorDistances();
        }
        return;
    }
    const bool resized = bounds.width != bounds_.width || bounds.height != bounds_.height;
    InvalidateInParent(bounds_);  // where it was
    bounds_ = bounds;
    if (remember) {
        RememberAnchorDistances();
    }
    Invalidate();
    // Children are placed relative to this control, so a mere move leaves their layout valid.
    if (resized) {
        RealignChildren();
    }
}

void Control::SetSizeFromContent(int width, int height) {
    SetBoundsInternal({bounds_.left, bounds_.top, width, height}, Change::ByProgram);
}

void Control::ApplyConstraints() {
    SetBoundsInternal(bounds_, Change::ByLimits);
}

void Control::SetMaxHeight(int value) {
    if (value == constraints_.MaxHeight) {
        return;
    }
    constraints_.MaxHeight = value;
    // The limit set last wins: with a minimum of 50, a maximum of 30 lowers the minimum to 30 too.
    // A value of 0 lifts the maximum and leaves the minimum alone.
    if (value > 0 && value < constraints_.MinHeight) {
        constraints_.MinHeight = value;
    }
    ApplyConstraints();
}

void Control::SetMaxWidth(int value) {
    if (value == constraints_.MaxWidth) {
        return;
    }
    constraints_.MaxWidth = value;
    if (value > 0 && value < constraints_.MinWidth) {
        constraints_.MinWidth = value;
    }
    ApplyConstraints();
}

void Control::SetMinHeight(int value) {
    if (value == constraints_.MinHeight) {
        return;
    }
    constraints_.MinHeight = value;
    if (constraints_.MaxHeight > 0 && value > constraints_.MaxHeight) {
        constraints_.MaxHeight = value;
    }
    ApplyConstraints();
}

void Control::SetMinWidth(int value) {
    if (value == constraints_.MinWidth) {
        return;
    }
    constraints_.MinWidth = value;
    if (constraints_.MaxWidth > 0 && value > constraints_.MaxWidth) {
        constraints_.MaxWidth = value;
    }
    ApplyConstraints();
}

void Control::SetAnchors(unsigned anchors) {
    anchors_ = anchors;
    // Nothing moves now; the present position becomes the one that later parent resizes preserve.
    RememberAnchorDistances();
}

void Control::SetAlign(Align align) {
    if (align == align_) {
        return;
    }
    align_ = align;
    // Leaving Client alignment keeps the bounds it produced.
    if (align_ == Align::Client && parent_ != nullptr) {
        FollowParent(parent_->ClientRect());
    }
}

void Control::SetVisible(bool visible) {
    if (visible != visible_) {
        visible_ = visible;
        // Works for hiding as well, because the marking does not look at visible_: the parent then
        // repaints what was underneath.
        Invalidate();
    }
}

void Control::Invalidate() {
    if (parent_ == nullptr) {
        RequestRedraw({0, 0, bounds_.width, bounds_.height});
        return;
    }
    InvalidateInParent(bounds_);
}

void Control::InvalidateInParent(const Rect& area) {
    if (parent_ == nullptr) {
        return;
    }
    // Up to the top-level control, whose own position is not part of its coordinates.
    Rect in_top = area;
    Control* top = parent_;
    while (top->parent_ != nullptr) {
        // An area at (5, 5) in a parent that sits at (10, 20) inside the top-level control becomes
        // (15, 25).
        in_top = in_top.Offset(top->bounds_.left, top->bounds_.top);
        top = top->parent_;
    }
    top->RequestRedraw(in_top);
}

void Control::RememberAnchorDistances() {
    if (parent_ == nullptr) {
        return;
    }
    Rect client = parent_->ClientRect();
    right_distance_ = client.right() - bounds_.right();
    bottom_distance_ = client.bottom() - bounds_.bottom();
}

void Control::FollowParent(const Rect& client) {
    if (align_ == Align::Client) {
        SetBoundsInternal(client, Change::ByParent);
        return;
    }
    // Anchored to both sides, the control keeps its distance to each; anchored to the far side
    // only, it moves with it.
    Rect bounds = bounds_;
    // Say the control spans 10 to 180 in a client area 200 wide, so the distance is 20. When the
    // area grows to 300, the right edge goes to 280: with both anchors the width becomes 270, with
    // the right one alone the left becomes 110. Without the right anchor nothing changes
    // horizontally.
    if (anchors_ & kAnchorRight) {
        int right = client.right() - right_distance_;
        if (anchors_ & kAnchorLeft) {
            bounds.width = right - bounds.left;
        } else {
            bounds.left = right - bounds.width;
        }
    }
    if (anchors_ & kAnchorBottom) {
        int bottom = client.bottom() - bottom_distance_;
        if (anchors_ & kAnchorTop) {
            bounds.height = bottom - bounds.top;
        } else {
            bounds.top = bottom - bounds.height;
        }
    }
    SetBoundsInternal(bounds, Change::ByParent);
}

void Control::RealignChildren() {
    Rect client = ClientRect();
    for (Control* child : children_) {
        child->FollowParent(client);
    }
}

void Control::PaintTree(Canvas& parent_canvas, PaintErrors& errors) {
    // A control out of its parent's visible area (a view at the off-screen position) is not
    // drawn at all, so its picture is not even decoded.
    if (!visible_ || parent_canvas.VisibleArea().Intersect(bounds_).empty()) {
        return;
    }
    Canvas canvas = parent_canvas.Area(bounds_);
    // The topmost child that is opaque and covers all there is to paint hides everything
    // beneath it: this control's own painting and the children before it.
    const Rect visible = canvas.VisibleArea();
    std::size_t first = 0;
    bool covered = false;
    // Searches from the top down and stops at the first match. With children [a, b, c] and b
    // covering the visible area, painting starts at b, and a and this control's own Paint are
    // skipped. Only the clipped area has to be covered, so a small redraw can benefit from a child
    // smaller than this control.
    for (std::size_t i = children_.size(); i-- > 0;) {
        const Control& child = *children_[i];
        if (child.visible_ && child.Opaque() && child.bounds_.ContainsRect(visible)) {
            first = i;
            covered = true;
            break;
        }
    }
    if (!covered) {
        Paint(canvas, errors);
    }
    for (std::size_t i = first; i < children_.size(); ++i) {
        children_[i]->PaintTree(canvas, errors);
    }
}

}  // namespace toolkit
