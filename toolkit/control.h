#pragma once

#include <string>
#include <vector>

#include "toolkit/canvas.h"

namespace toolkit {

enum Anchor : unsigned {
    kAnchorLeft = 1,
    kAnchorTop = 2,
    kAnchorRight = 4,
    kAnchorBottom = 8,
};

enum class Align { None, Client };

// Size limits; 0 means no limit.
struct Constraints {
    int MaxHeight = 0;
    int MaxWidth = 0;
    int MinHeight = 0;
    int MinWidth = 0;
};

// What painting a frame collects: errors to report once the frame is on screen.
struct PaintErrors {
    std::vector<std::string> messages;
};

// A rectangle of the window with a parent, children in paint order (bottom first), anchors,
// alignment and size limits. Every setter acts only when it changes something.
class Control {
  public:
    Control() = default;
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Puts the control on top of the parent's paint order.
    void SetParent(Control* parent);
    const std::vector<Control*>& Children() const { return children_; }
    void SendToBack();

    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.width; }
    int Height() const { return bounds_.height; }
    const Rect& BoundsRect() const { return bounds_; }
    void SetLeft(int left) { SetBounds(left, bounds_.top, bounds_.width, bounds_.height); }
    void SetTop(int top) { SetBounds(bounds_.left, top, bounds_.width, bounds_.height); }
    void SetWidth(int width) { SetBounds(bounds_.left, bounds_.top, width, bounds_.height); }
    void SetHeight(int height) { SetBounds(bounds_.left, bounds_.top, bounds_.width, height); }
    // The size passes through the limits first.
    void SetBounds(int left, int top, int width, int height);

    void SetAnchors(unsigned anchors);
    void SetAlign(Align align);

    const Constraints& GetConstraints() const { return constraints_; }
    void SetMaxHeight(int value);
    void SetMaxWidth(int value);
    void SetMinHeight(int value);
    void SetMinWidth(int value);

    void SetVisible(bool visible);

    // Marks the control's area of the window for redrawing; it is drawn after the running
    // handler has returned.
    void Invalidate();
    // Paints this control and its children, clipped to the control's bounds. What an opaque
    // child covers entirely is not painted beneath it.
    void PaintTree(Canvas& parent_canvas, PaintErrors& errors);

  protected:
    // Draws the control itself; the canvas's origin is its top-left corner.
    virtual void Paint(Canvas&, PaintErrors&) {}
    // The area that client-aligned children fill, in the control's own coordinates.
    virtual Rect ClientRect() const { return {0, 0, bounds_.width, bounds_.height}; }
    // Called on the top-level control when something asks for a redraw of `area` (in the
    // top-level control's coordinates).
    virtual void RequestRedraw(const Rect& /*area*/) {}
    // True when Paint covers every pixel of the control's bounds.
    virtual bool Opaque() const { return false; }
    // For controls whose size follows their content: sets it through the limits.
    void SetSizeFromContent(int width, int height);
    // Lays the children out again after this control's client area changed.
    void RealignChildren();

  private:
    enum class Change { ByProgram, ByLimits, ByParent };
    void SetBoundsInternal(Rect bounds, Change change);
    // Marks an area of the parent (where this control was or is) for redrawing.
    void InvalidateInParent(const Rect& area);
    void ApplyConstraints();
    void RememberAnchorDistances();
    void FollowParent(const Rect& parent_client);

    Control* parent_ = nullptr;
    std::vector<Control*> children_;
    Rect bounds_;
    unsigned anchors_ = kAnchorLeft | kAnchorTop;
    Align align_ = Align::None;
    Constraints constraints_;
    bool visible_ = true;
    // Distances to the parent's right and bottom edges, kept for the anchors.
    int right_distance_ = 0;
    int bottom_distance_ = 0;
};

}  // namespace toolkit
