/*
 * Steps through the listed slide paths with one index, next_, which ShowNext advances and
 * PrepareNext reads to have the worker make the following slide ahead of time.
 */
#include "slides/slide_show.h"

#include "platform/directory.h"

namespace slides {

void SlideShow::ListSlides() {
    paths_.clear();
    for (std::string& name : platform::FindMatching(kSlideFolder, "*.jpg", kMaxSlides)) {
        paths_.push_back(std::string(kSlideFolder) + "/" + name);
    }
}

void SlideShow::ShowNext() {
    waiting_ = false;
    if (next_ < paths_.size()) {
        if (worker_.NotifyWhenMade(paths_[next_], {view_.Width(), view_.Height()})) {
            waiting_ = true;
            return;
        }
        view_.LoadFromFile(paths_[next_], &worker_, &cache_);
        ++next_;
        // Must follow the increment: after the last of three slides next_ is 3, so PrepareNext
        // asks for slide 0.
        PrepareNext();
    } else {
        next_ = 0;
    }
}

void SlideShow::PrepareNext() {
    if (paths_.empty()) {
        return;
    }
    // After the last slide comes a turn that only starts the count again, then the first.
    const std::size_t next = next_ < paths_.size() ? next_ : 0;
    const pixels::Size size{view_.Width(), view_.Height()};
    const toolkit::PixelSources sources{view_.CurrentPicture(), &cache_, &worker_};
    worker_.Prepare(paths_[next], size, sources.Known(paths_[next], size));
}

}  // namespace slides
