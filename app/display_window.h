#pragma once

#include <cstdint>
#include <functional>

#include "announcer/call_announcer.h"
#include "app/display_settings.h"
#include "board/board_poller.h"
#include "board/display_mode.h"
#include "monitoring/health_figures.h"
#include "platform/sound_output.h"
#include "settings/settings.h"
#include "slides/slide_show.h"
#include "toolkit/form.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/panel.h"
#include "toolkit/picture_cache.h"
#include "toolkit/picture_worker.h"
#include "toolkit/thread_signal.h"
#include "toolkit/timer.h"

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

    // Turns the slides every SlideSeconds; stopped in text mode and until start-up set it.
    toolkit::Timer slide_timer;
    // Fills the window and holds every view; its bevel is the window's edge.
    toolkit::Panel panel;
    // "bg.jpg", behind everything, filling the panel.
    toolkit::Image background_view;
    // The slides; stands off screen in text mode.
    toolkit::Image slide_view;
    // "ramka.jpg": stands in the slide view's place in text mode, off screen otherwise.
    toolkit::Image frame_view;
    // "infoscreen" and the version, small, at the bottom left.
    toolkit::Label version_label;
    // The lines of the board file, centred, over the frame picture.
    toolkit::Label board_text;
    toolkit::Timer board_poll_timer;
    // Stopped while sounds play, so the next poll comes a full interval after the run.
    toolkit::Timer call_poll_timer;
    // Ends text mode kTextModeMillis after it began.
    toolkit::Timer text_mode_timeout;

    // The values of Settings.ini (defaults until start-up read them). Read once, by the
    // start-up; the announcer reads the call file's name and the sounds from here.
    const settings::Settings& Settings() const { return settings_; }

    // Called after each tick that may have changed what is on screen (a slide, the mode).
    void SetOnDisplayTick(std::function<void()> handler) { on_display_tick_ = std::move(handler); }
    // What the display shows now.
    monitoring::ScreenActivity Activity() const;
    // The display's state and counts, for the health figures (not the times).
    void FillHealthFigures(monitoring::HealthFigures& figures);

    const slides::SlideShow& SlideShow() const { return slide_show_; }
    // Blocks until the slide worker has nothing in the making (for tests on virtual time, on
    // which its work takes no time).
    void WaitForSlideWorker() { slide_worker_.WaitIdle(); }
    // Reads the request folders' news at once (for tests on virtual time).
    void DrainRequestNews() {
        board_.DrainNews();
        announcer_.DrainNews();
    }
    // Holds the slide worker back from starting anything (for tests: a slide as slow as they
    // like). Not to be combined with WaitForSlideWorker while held.
    void HoldSlideWorker(bool held) { slide_worker_.Hold(held); }
    const board::DisplayMode& DisplayMode() const { return display_mode_; }

  private:
    // The start-up sequence, once the background is loaded: reads the settings (a box says
    // when they cannot be read), starts the slide timer at the slide interval, and lays the
    // views out for the screen, the frame picture loaded on the way. An error ends it where it
    // happens. In start_up.cpp.
    void StartUp();

    void LayOutAsCreated();
    void CoverTheScreen();
    void StartShowing();
    void TurnSlide();
    // The worker made the slide that a turn found still in the making.
    void TakeWaitingTurn();
    void PollBoard();
    void PollCalls();
    void EndTextMode();
    void TellDisplayTick();

    // Raised by the worker's thread; declared first, as the worker may raise it until it ends.
    toolkit::ThreadSignal slide_made_;
    // Raised by the request folders' watches: a board or call file may have come.
    toolkit::ThreadSignal request_news_;
    toolkit::PictureWorker slide_worker_;
    toolkit::PictureCache slide_cache_;
    settings::Settings settings_;
    slides::SlideShow slide_show_;
    board::DisplayMode display_mode_;
    board::BoardPoller board_;
    announcer::CallAnnouncer announcer_;
    std::uint64_t slides_shown_ = 0;
    std::uint64_t slide_load_errors_ = 0;
    std::string last_slide_failure_;
    std::function<void()> on_display_tick_;  // said in the log while the rotation waits at it
};

}  // namespace app
