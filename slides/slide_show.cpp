#include "slides/slide_show.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/jpeg/jpeg_decoder.h"
#include "platform/system/directory.h"
#include "platform/system/files.h"
#include "platform/system/log.h"
#include "toolkit/picture.h"

namespace slides {
namespace {

// A slide that can be loaded but is not whole: it is skipped, never shown.
class NotWhole : public std::runtime_error {
  public:
    NotWhole(SkipCause cause, const std::string& why) : std::runtime_error(why), cause_(cause) {}
    SkipCause Cause() const { return cause_; }

  private:
    SkipCause cause_;
};

SkipCause CauseOf(const std::string& path, const std::exception& error) {
    if (const auto* not_whole = dynamic_cast<const NotWhole*>(&error)) {
        return not_whole->Cause();
    }
    if (dynamic_cast<const toolkit::PictureStillBeingWritten*>(&error) != nullptr) {
        return SkipCause::BeingWritten;
    }
    if (dynamic_cast<const platform::JpegError*>(&error) != nullptr) {
        return SkipCause::NotJpeg;
    }
    return platform::AnythingAt(path) ? SkipCause::Unreadable : SkipCause::Gone;
}

}  // namespace

const char* SkipCauseName(SkipCause cause) {
    switch (cause) {
        case SkipCause::Gone:
            return "gone";
        case SkipCause::BeingWritten:
            return "being_written";
        case SkipCause::NotJpeg:
            return "not_jpeg";
        case SkipCause::CutShort:
            return "cut_short";
        case SkipCause::Unreadable:
            return "unreadable";
    }
    return "unreadable";
}

SlideShow::SlideShow(toolkit::Image& slide_view, toolkit::PictureWorker& worker,
                     toolkit::PictureCache& cache, toolkit::PictureQuietRule& quiet,
                     Listing listing)
    : view_(slide_view), worker_(worker), cache_(cache), quiet_(quiet), listing_(listing) {}

std::vector<std::string> SlideShow::ListFolder() const {
    std::vector<std::string> paths;
    for (std::string& name : platform::FindMatching(kSlideFolder, "*.jpg", kMaxSlides)) {
        paths.push_back(std::string(kSlideFolder) + "/" + name);
    }
    return paths;
}

void SlideShow::ListSlides() {
    if (listing_ == Listing::FollowsFolder) {
        // Watched before the listing, so that nothing changed in between goes unseen.
        watch_ = std::make_unique<platform::FolderWatch>(
            kSlideFolder, nullptr, platform::FolderWatch::Watched::EveryEntry);
        if (watch_->Watching()) {
            [[maybe_unused]] const bool changed = watch_->TakeChanged();
        }
    }
    paths_ = ListFolder();
}

void SlideShow::RelistIfChanged() {
    // Without change notices (a network folder, or no folder yet) the folder is listed at
    // every turn: a listing a turn at most.
    if (watch_->Watching()) {
        watch_->Drain();
        if (!watch_->TakeChanged()) {
            return;
        }
    }
    std::vector<std::string> listed = ListFolder();
    if (listed == paths_) {
        return;
    }
    // The rotation goes on where it was: with the first slide listed after the one shown (or
    // skipped) last, the turn that only starts the count again when none is; at the start of a
    // round, with the first slide.
    std::size_t next = 0;
    if (next_ > 0) {
        next = std::size_t(std::upper_bound(listed.begin(), listed.end(), paths_[next_ - 1],
                                            platform::ListedBefore) -
                           listed.begin());
    }
    for (auto entry = not_shown_.begin(); entry != not_shown_.end();) {
        entry = std::ranges::find(listed, entry->first) == listed.end() ? not_shown_.erase(entry)
                                                                        : std::next(entry);
    }
    paths_ = std::move(listed);
    next_ = next;
}

void SlideShow::ShowNext() {
    // The turn taken again after its slide had a moment to settle looks once more, and no
    // longer waits.
    const bool looked_again = std::exchange(settling_, false);
    waiting_ = false;
    if (listing_ == Listing::FollowsFolder && !looked_again) {
        RelistIfChanged();
    }
    bool skipped = false;
    while (next_ < paths_.size()) {
        const std::string path = paths_[next_];
        if (worker_.NotifyWhenMade(path, ViewSize())) {
            waiting_ = true;
            return;
        }
        try {
            Load(path);
        } catch (const std::exception& error) {
            const bool being_written =
                dynamic_cast<const toolkit::PictureStillBeingWritten*>(&error) != nullptr;
            if (being_written && !looked_again) {
                settling_ = true;
                return;
            }
            if (listing_ == Listing::AtStart) {
                throw;
            }
            NoteSkipped(path, CauseOf(path, error), error.what());
            ++next_;
            skipped = true;
            continue;
        }
        NoteShown(path);
        ++next_;
        PrepareNext();
        return;
    }
    next_ = 0;
    if (skipped) {
        PrepareNext();
    }
}

void SlideShow::Load(const std::string& path) {
    if (listing_ == Listing::AtStart) {
        view_.LoadFromFile(path, &worker_, &cache_, &quiet_);
        return;
    }
    std::unique_ptr<toolkit::Picture> picture;
    try {
        picture = toolkit::Picture::LoadFromFile(
            path, ViewSize(), {view_.CurrentPicture(), &cache_, &worker_, &quiet_});
        if (picture) {
            // Decoded now unless the worker or the cache had it: only a whole slide is shown.
            if (std::optional<std::string> error = picture->Decode(ViewSize())) {
                throw NotWhole(SkipCause::NotJpeg, *error);
            }
            if (picture->CutShort()) {
                throw NotWhole(SkipCause::CutShort, "Premature end of JPEG file");
            }
        }
    } catch (...) {
        cache_.Forget(path);
        throw;
    }
    view_.Show(std::move(picture), &worker_, &cache_);
}

void SlideShow::NoteSkipped(const std::string& path, SkipCause cause, const std::string& why) {
    ++skipped_[std::size_t(cause)];
    const auto [entry, added] = not_shown_.try_emplace(path, cause);
    if (!added && entry->second == cause) {
        return;  // said already
    }
    entry->second = cause;
    platform::LogLine("the slide \"" + path + "\" is skipped until it can be shown: " + why);
}

void SlideShow::NoteShown(const std::string& path) {
    if (not_shown_.erase(path) > 0) {
        platform::LogLine("the slide \"" + path + "\" is shown again");
    }
}

void SlideShow::PrepareNext() {
    if (paths_.empty()) {
        return;
    }
    // After the last slide comes a turn that only starts the count again, then the first.
    const std::size_t next = next_ < paths_.size() ? next_ : 0;
    const pixels::Size size = ViewSize();
    const toolkit::PixelSources sources{view_.CurrentPicture(), &cache_, &worker_, &quiet_};
    worker_.Prepare(paths_[next], size, sources.Known(paths_[next], size));
}

}  // namespace slides
