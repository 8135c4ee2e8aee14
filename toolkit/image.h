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
    // Throws std::runtime_error with the loader's text; the old picture stays then. With a
    // worker, a picture it prepared for this view's size is taken when the file is unchanged,
    // and the pixels of the picture it replaces go back to it; a file that is the one on
    // screen, unchanged, keeps its pixels. With a cache, the picture that goes off screen is
    // kept there when it is whole, and a picture kept there is shown again without reading or
    // decoding while its file is unchanged; a path that fails to load is dropped from it.
    void LoadFromFile(const std::string& path, PictureWorker* worker = nullptr,
                      PictureCache* cache = nullptr);
    // The picture shown, if any.
    const Picture* CurrentPicture() const { return picture_.get(); }

  protected:
    void Paint(Canvas& canvas, PaintErrors& errors) override;
    // A whole decoded picture is stretched over the whole view.
    bool Opaque() const override { return picture_ && picture_->WholeWithPixels(); }

  private:
    std::unique_ptr<Picture> picture_;
};

}  // namespace toolkit
