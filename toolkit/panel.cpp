/*
 * Paints a raised panel and insets its client area by the same bevel width.
 */
#include "toolkit/panel.h"

#include "toolkit/colors.h"

namespace toolkit {

void Panel::Paint(Canvas& canvas, PaintErrors&) {
    const int w = Width();
    const int h = Height();
    canvas.Fill({0, 0, w, h}, kColor);
    canvas.Fill({0, 0, w, kBevelWidth}, clBtnHighlight);
    canvas.Fill({0, 0, kBevelWidth, h}, clBtnHighlight);
    // Shadow goes over highlight, so it owns the top right and bottom left corners.
    canvas.Fill({0, h - kBevelWidth, w, kBevelWidth}, clBtnShadow);
    canvas.Fill({w - kBevelWidth, 0, kBevelWidth, h}, clBtnShadow);
}

Rect Panel::ClientRect() const {
    return {kBevelWidth, kBevelWidth, Width() - 2 * kBevelWidth, Height() - 2 * kBevelWidth};
}

}  // namespace toolkit
