#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/image.h"
#include "toolkit/picture_cache.h"
#include "toolkit/picture_worker.h"

namespace slides {

// The folder of the slides, relative to the current directory.
inline constexpr const char* kSlideFolder = "img";
// The show lists at most this many slides; further matching files are not listed.
inline constexpr std::size_t kMaxSlides = 101;

// The slides of the folder, shown one after another on the slide view.
class SlideShow {
  public:
    // The worker decodes the next slide while the current one is on screen; the cache keeps
    // slides that went off screen, so that an unchanged one costs nothing to show again.
    SlideShow(toolkit::Image& slide_view, toolkit::PictureWorker& worker,
              toolkit::PictureCache& cache)
        : view_(slide_view), worker_(worker), cache_(cache) {}

    // Lists "img/*.jpg" (any letter case, hidden entries and subfolders included) in the
    // order the folder returns them. Nothing is reported; a missing folder gives no slides.
    void ListSlides();

    // One turn: shows the next slide, or, after the last one, only starts the count again.
    // A slide that fails to load throws (the error report shows it) and stays next. Once a
    // slide is shown, the worker prepares the one that comes after it. While the worker is
    // still making the slide, the turn does not wait for it: nothing changes, Waiting() is
    // true, and the worker's `made` call says when to take the turn again.
    void ShowNext();
    // The last turn found its slide still in the making.
    bool Waiting() const { return waiting_; }
    // The waiting turn is given up (the slides went off screen).
    void StopWaiting() { waiting_ = false; }

    // Asks the worker for the slide that the rotation shows next, at the slide view's size.
    void PrepareNext();

    // The next turn shows the first slide.
    void StartFromFirst() { next_ = 0; }

    // The paths of the slides, as they are opened: "img/" and the name as the folder listed
    // it, however long.
    const std::vector<std::string>& Paths() const { return paths_; }
    // The slide that the next turn shows; equal to the count at the turn that only starts
    // the count again.
    std::size_t NextIndex() const { return next_; }

  private:
    toolkit::Image& view_;
    toolkit::PictureWorker& worker_;
    toolkit::PictureCache& cache_;
    std::vector<std::string> paths_;
    std::size_t next_ = 0;
    bool waiting_ = false;
};

}  // namespace slides
