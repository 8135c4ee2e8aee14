#pragma once

#include "toolkit/colors.h"
#include "toolkit/control.h"

namespace toolkit {

// A filled area with a raised bevel, one pixel wide, around its client area.
class Panel : public Control {
  protected:
    void Paint(Canvas& canvas, PaintErrors& errors) override;
    // Its face and bevel fill the whole panel.
    bool Opaque() const override { return true; }
    Rect ClientRect() const override;

  private:
    static constexpr int kBevelWidth = 1;
    // The window's colour, which the panel takes as its own.
    static constexpr Color kColor = clBtnFace;
};

}  // namespace toolkit
