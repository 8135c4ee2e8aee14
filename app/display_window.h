#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "announcer/call_announcer.h"
#include "app/display_settings.h"
#include "app/display_views.h"
#include "board/board_poller.h"
#include "board/display_mode.h"
#include "monitoring/health_figures.h"
#include "platform/sound/sound_output.h"
#include "settings/settings.h"
#include "slides/slide_show.h"
#include "toolkit/form.h"
#include "toolkit/picture_cache.h"
#include "toolkit/picture_quiet_rule.h"
#include "toolkit/picture_worker.h"
#include "toolkit/thread_signal.h"

namespace app {

// The message of the settings box.
inline constexpr const char* kSettingsUnreadable = "Не удалось прочитать файл Settings.ini!";
// The pictures under the slides and around the board text.
inline constexpr const char* kBackgroundFile = "bg.jpg";
inline constexpr const char* kFrameFile = "ramka.jpg";
// How often the request files are looked for, and how long a board text stays.
inline constexpr std::uint32_t kBoardPollMillis = 200;
inline constexpr std::uint32_t kCallPollMillis = 1000;
inline constexpr std::uint32_t kTextModeMillis = 120000;

// The display's one window, borderless over the whole screen: the background picture, the
// slides or the board text over the frame picture, and the timers that drive them. Creating
// it lays it out at the bounds it has before it is shown and starts the two request polls;
// showing it runs the start-up.
class DisplayWindow : public toolkit::Form {
  public:
    DisplayWindow(toolkit::Application& app, platform::SoundOutput& sound,
                  const DisplaySettings& display_settings = {});

    // The values of Settings.ini (defaults until start-up read them). Read once, by the
    // start-up; the announcer reads the call file's name and the sounds from here.
    const settings::Settings& Settings() const { return settings_; }

    // Called after each tick that may have changed what is on screen (a slide, the mode).
    void SetOnDisplayTick(std::function<void()> handler) { on_display_tick_ = std::move(handler); }
    // Before a call's first sound: see CallAnnouncer::SetBeforeCall.
    void SetBeforeCall(std::function<platform::Millis()> handler);
    // What the display shows now.
    monitoring::ScreenActivity Activity() const;
    // The display's state and counts, for the health figures (not the times).
    void FillHealthFigures(monitoring::HealthFigures& figures);

    // What a viewer sees and what drives it, for tests and benchmarks to look at.
    const DisplayViews& Views() const { return views_; }
    const DisplayTimers& Timers() const { return timers_; }
    const slides::SlideShow& SlideShow() const { return slide_show_; }
    const board::DisplayMode& DisplayMode() const { return display_mode_; }

    // Blocks until the slide worker has nothing in the making (for tests on virtual time, on
    // which its work takes no time).
    void WaitForSlideWorker() { slide_worker_.WaitIdle(); }
    // Reads the request folders' pending events at once (for tests on virtual time).
    void DrainRequestEvents() {
        board_.DrainEvents();
        announcer_.DrainEvents();
    }
    // Holds the slide worker back from starting anything (for tests: a slide as slow as they
    // like). Not to be combined with WaitForSlideWorker while held.
    void HoldSlideWorker(bool held) { slide_worker_.Hold(held); }

  private:
    void LayOutAsCreated();
    void WireTimers();
    void CoverTheScreen();
    void StartShowing();
    // The slide cache's default budget, for the slide view as it is laid out now.
    void FitSlideCacheToTheView();
    void TurnSlide();
    void NoteSlideFailure(std::size_t index, const std::exception& error);
    // The worker made the slide that a turn found still in the making.
    void TakeWaitingTurn();
    // The slide that a turn found still being written had a moment to settle.
    void TakeSettlingTurn();
    // Text mode drops a turn still waiting for its slide: the slide comes at the first turn
    // after the return, a full interval later, even if text mode ends before it is made. True
    // when the display is in text mode.
    bool DropWaitingTurnInTextMode();
    void PollBoard();
    void PollCalls();
    void EndTextMode();
    void TellDisplayTick();

    DisplayViews views_;
    DisplayTimers timers_;
    // Raised by the worker's thread; declared before the worker, as it may raise it until it
    // ends.
    toolkit::ThreadSignal slide_made_;
    // Raised by the request folders' watches: a board or call file may have come.
    toolkit::ThreadSignal request_news_;
    // Looked at by the worker's thread too: declared before it.
    toolkit::PictureQuietRule picture_quiet_;
    toolkit::PictureWorker slide_worker_;
    toolkit::PictureCache slide_cache_;
    bool slide_cache_follows_view_;
    settings::Settings settings_;
    slides::SlideShow slide_show_;
    board::DisplayMode display_mode_;
    board::BoardPoller board_;
    announcer::CallAnnouncer announcer_;
    std::uint64_t slides_shown_ = 0;
    std::uint64_t slide_load_errors_ = 0;
    // Said in the log once while the rotation waits at it.
    std::string last_slide_failure_;
    std::function<void()> on_display_tick_;
};

}  // namespace app
