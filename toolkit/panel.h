#pragma once

#include "toolkit/colors.h"
#include "toolkit/control.h"

namespace toolkit {

// A filled area with a raised bevel, one pixel wide, around its client area.
class Panel : public Control {
  public:
    void SetColor(Color color);

  protected:
    void Paint(Canvas& canvas, PaintErrors& errors) override;
    Rect ClientRect() const override;

  private:
    static constexpr int kBevelWidth = 1;
    Color color_ = clBtnFace;
};

}  // namespace toolkit
