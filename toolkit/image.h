#pragma once

#include <memory>
#include <string>

#include "toolkit/control.h"
#include "toolkit/picture.h"

namespace toolkit {

// A picture view: draws its picture stretched over its whole area, opaque; without a picture
// it draws nothing, so what lies beneath shows through.
class Image : public Control {
  public:
    // Throws std::runtime_error with the loader's text; the old picture stays then.
    void LoadFromFile(const std::string& path);

  protected:
    void Paint(Canvas& canvas, PaintErrors& errors) override;

  private:
    std::unique_ptr<Picture> picture_;
};

}  // namespace toolkit
