/*
 * Loads pictures into a view and draws them, passing the pixels of a replaced picture on for
 * reuse. A load builds the new picture apart from the one shown, and Show swaps it in only on
 * success, so a failure leaves the view as it was.
 */
#include "toolkit/image.h"

#include "platform/requests/quiet_file_rule.h"

namespace toolkit {

void Image::LoadFromFile(const std::string& path, PictureWorker* worker, PictureCache* cache,
                         PictureQuietRule* quiet) {
    std::unique_ptr<Picture> loaded;
    try {
        loaded = Picture::LoadFromFile(path, {Width(), Height()},
                                       {picture_.get(), cache, worker, quiet});
    } catch (...) {
        if (cache != nullptr) {
            cache->Forget(path);
        }
        throw;
    }
    Show(std::move(loaded), worker, cache);
}

void Image::LoadFromFileOnceSettled(const std::string& path, PictureQuietRule& quiet,
                                    EventLoop& loop) {
    try {
        LoadFromFile(path, nullptr, nullptr, &quiet);
        return;
    } catch (const PictureStillBeingWritten&) {
        loop.WaitWithoutTicks(loop.Now() + platform::kQuietMillis);
    }
    LoadFromFile(path, nullptr, nullptr, &quiet);
}

void Image::Show(std::unique_ptr<Picture> loaded, PictureWorker* worker, PictureCache* cache) {
    if (!loaded) {
        return;  // the file on screen, unchanged
    }
    // The cache comes first but takes only a whole picture; otherwise the worker gets the pixels.
    // They must be released before picture_ is replaced, which destroys the old picture.
    if (picture_) {
        if (cache != nullptr && picture_->WholeWithPixels()) {
            cache->Store(picture_->Path(), picture_->Identity(), picture_->ReleasePixels());
        } else if (worker != nullptr) {
            worker->Recycle(picture_->ReleasePixels());
        }
    }
    picture_ = std::move(loaded);
    Invalidate();
}

void Image::Paint(Canvas& canvas, PaintErrors& errors) {
    if (!picture_) {
        return;
    }
    // A decoding error is reported, yet whatever pixels the picture has are still drawn.
    if (auto error = picture_->Decode({Width(), Height()})) {
        errors.messages.push_back(*error);
    }
    if (const Bitmap* pixels = picture_->Pixels()) {
        canvas.StretchDraw(*pixels, {0, 0, Width(), Height()});
    }
}

}  // namespace toolkit
