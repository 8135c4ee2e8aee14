#pragma once

#include <memory>
#include <string>

#include "toolkit/control.h"
#include "toolkit/event_loop.h"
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
    // With a quiet rule, a file that no lease vouches for must have settled (PictureQuietRule).
    void LoadFromFile(const std::string& path, PictureWorker* worker = nullptr,
                      PictureCache* cache = nullptr, PictureQuietRule* quiet = nullptr);
    // As LoadFromFile, for a picture nothing has looked at before (at start): a file still
    // being written, or one that no lease vouches for and that has not settled yet, is looked
    // at once more kQuietMillis later, the loop answering the window meanwhile; still
    // changing then, it fails as a file open for writing.
    void LoadFromFileOnceSettled(const std::string& path, PictureQuietRule& quiet, EventLoop& loop);
    // Puts a picture loaded by Picture::LoadFromFile on the view, the one it replaces going to
    // the cache (when whole) or back to the worker; null (the file on screen, unchanged)
    // changes nothing.
    void Show(std::unique_ptr<Picture> loaded, PictureWorker* worker = nullptr,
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
