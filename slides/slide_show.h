#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/requests/folder_watch.h"
#include "toolkit/image.h"
#include "toolkit/picture_cache.h"
#include "toolkit/picture_quiet_rule.h"
#include "toolkit/picture_worker.h"

namespace slides {

// The folder of the slides, relative to the current directory.
inline constexpr const char* kSlideFolder = "img";
// The show lists at most this many slides; further matching files are not listed.
inline constexpr std::size_t kMaxSlides = 101;

// How the slides follow their folder.
enum class Listing {
    // Listed once, when the window is shown; a slide that cannot be loaded throws at its turn
    // (the error report shows it) and holds the rotation until it can.
    AtStart,
    // Listed again at a turn whenever the folder changed (inotify; at every turn where the
    // file system has no change notices), so slides copied in, replaced, renamed or removed
    // over a share take their place at their next turn. A slide that cannot be shown this turn
    // is skipped, said once in the log per file and cause, and never reported in a box.
    FollowsFolder,
};

// Why a slide was skipped (Listing::FollowsFolder).
enum class SkipCause { Gone, BeingWritten, NotJpeg, CutShort, Unreadable };
inline constexpr std::size_t kSkipCauses = 5;
// "gone", "being_written", "not_jpeg", "cut_short", "unreadable".
const char* SkipCauseName(SkipCause cause);

// The slides of the folder, shown one after another on the slide view.
class SlideShow {
  public:
    // The worker decodes the next slide while the current one is on screen; the cache keeps
    // slides that went off screen, so that an unchanged one costs nothing to show again; the
    // quiet rule tells a slide still being written where no lease can.
    SlideShow(toolkit::Image& slide_view, toolkit::PictureWorker& worker,
              toolkit::PictureCache& cache, toolkit::PictureQuietRule& quiet,
              Listing listing = Listing::AtStart);

    // Lists "img/*.jpg" (any letter case, hidden entries and subfolders included) in the
    // order the folder returns them. Nothing is reported; a missing folder gives no slides.
    void ListSlides();

    // One turn: shows the next slide, or, after the last one, only starts the count again.
    // A slide that fails to load throws (the error report shows it) and stays next; following
    // the folder, it is skipped and the next one is shown in its place. Once a slide is shown,
    // the worker prepares the one that comes after it. While the worker is still making the
    // slide, the turn does not wait for it: nothing changes, Waiting() is true, and the
    // worker's `made` call says when to take the turn again. A slide still being written
    // (a writer holds it, or it has not settled where no lease tells) makes the turn wait
    // too: Settling() is true, and the turn taken again platform::kQuietMillis later looks
    // once more; still being written then, it fails as a file open for writing.
    void ShowNext();
    // The last turn found its slide still in the making.
    bool Waiting() const { return waiting_; }
    // The last turn found its slide still being written: it is to be taken again
    // platform::kQuietMillis later.
    bool Settling() const { return settling_; }
    // The waiting or settling turn is given up (the slides went off screen).
    void StopWaiting() {
        waiting_ = false;
        settling_ = false;
    }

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
    // Slides skipped at their turns so far, by cause (index: SkipCause).
    const std::array<std::uint64_t, kSkipCauses>& SkippedCounts() const { return skipped_; }

  private:
    pixels::Size ViewSize() const { return {view_.Width(), view_.Height()}; }
    std::vector<std::string> ListFolder() const;
    void RelistIfChanged();
    // Puts the slide on the view; following the folder, only a whole picture, decoded here
    // unless the worker or the cache had it (throws otherwise).
    void Load(const std::string& path);
    void NoteSkipped(const std::string& path, SkipCause cause, const std::string& why);
    void NoteShown(const std::string& path);

    toolkit::Image& view_;
    toolkit::PictureWorker& worker_;
    toolkit::PictureCache& cache_;
    toolkit::PictureQuietRule& quiet_;
    Listing listing_;
    std::unique_ptr<platform::FolderWatch> watch_;  // following the folder
    std::vector<std::string> paths_;
    std::size_t next_ = 0;
    bool waiting_ = false;
    bool settling_ = false;
    std::array<std::uint64_t, kSkipCauses> skipped_{};
    // The slides skipped and not shown since, with the cause last logged.
    std::map<std::string, SkipCause> not_shown_;
};

}  // namespace slides
