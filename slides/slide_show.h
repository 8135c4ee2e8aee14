#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/image.h"
#include "toolkit/line_buffer.h"
#include "toolkit/picture_worker.h"

namespace slides {

// The slide table holds at most this many slides; further matching files are not listed.
inline constexpr std::size_t kMaxSlides = 101;

struct SlideTable {
    // "img\" and the file name, relative to the current directory; entries 0 to SlideCount - 1.
    std::vector<std::string> SlidePaths = std::vector<std::string>(kMaxSlides);
    std::int32_t SlideCount = 0;
    // The slide that the next tick shows.
    std::int32_t SlideIndex = 0;
};

// Lists "img\*.jpg" (any letter case, hidden entries and subfolders included) in the order the
// folder returns them: the names into `memo1`, one a line, and the paths into the table.
// Nothing is reported; a missing folder gives no slides.
void BuildSlideList(toolkit::LineBuffer& memo1, SlideTable& table);

// The path to open for an entry of the slide table: the "img\" that BuildSlideList wrote
// becomes "img/"; the name after it is kept as the folder listed it, "\" included.
std::string SlideFilePath(const std::string& slide_path);

// One tick of the slide timer: shows the next slide, or, after the last one, only starts the
// count again. A slide that fails to load throws (the error report shows it) and stays next.
// Once a slide is shown, the worker prepares the one that comes after it.
void Timer1Timer(SlideTable& table, toolkit::Image& image1, toolkit::PictureWorker& worker);

// Asks the worker for the slide that the rotation shows next, at the slide view's size.
void PrepareNextSlide(const SlideTable& table, const toolkit::Image& image1,
                      toolkit::PictureWorker& worker);

}  // namespace slides
