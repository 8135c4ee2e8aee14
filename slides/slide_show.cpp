#include "slides/slide_show.h"

#include "platform/directory.h"

namespace slides {

void BuildSlideList(toolkit::LineBuffer& memo1, SlideTable& table) {
    memo1.Clear();
    table.SlideCount = 0;
    for (std::string& name : platform::FindMatching("img", "*.jpg", kMaxSlides)) {
        memo1.Add(std::move(name));
        ++table.SlideCount;
    }
    // The whole path is kept, however long: a cut one could never be loaded.
    for (std::int32_t i = 0; i < table.SlideCount; ++i) {
        table.SlidePaths[std::size_t(i)] = "img\\" + memo1.Line(std::size_t(i));
    }
}

std::string SlideFilePath(const std::string& slide_path) {
    // Only the separator we wrote is one: a "\" in a name read from the folder is a letter.
    constexpr std::string_view kFolder = "img\\";
    if (slide_path.starts_with(kFolder)) {
        return "img/" + slide_path.substr(kFolder.size());
    }
    return slide_path;
}

void Timer1Timer(SlideTable& table, toolkit::Image& image1, toolkit::PictureWorker& worker) {
    if (table.SlideIndex < table.SlideCount) {
        image1.LoadFromFile(SlideFilePath(table.SlidePaths[std::size_t(table.SlideIndex)]),
                            &worker);
        ++table.SlideIndex;
        PrepareNextSlide(table, image1, worker);
    } else {
        table.SlideIndex = 0;
    }
}

void PrepareNextSlide(const SlideTable& table, const toolkit::Image& image1,
                      toolkit::PictureWorker& worker) {
    if (table.SlideCount <= 0 || table.SlideIndex < 0) {
        return;
    }
    // After the last slide comes a tick that only starts the count again, then the first.
    const std::int32_t next = table.SlideIndex < table.SlideCount ? table.SlideIndex : 0;
    std::optional<platform::FileIdentity> on_screen;
    if (const toolkit::Picture* picture = image1.CurrentPicture(); picture && picture->Whole()) {
        on_screen = picture->Identity();
    }
    worker.Prepare(SlideFilePath(table.SlidePaths[std::size_t(next)]),
                   {image1.Width(), image1.Height()}, on_screen);
}

}  // namespace slides
