#include "app/display_window.h"

#include <string>

#include "app/start_up.h"
#include "app/version.h"
#include "platform/log.h"
#include "toolkit/colors.h"

namespace app {

namespace {

constexpr unsigned kAllAnchors =
    toolkit::kAnchorLeft | toolkit::kAnchorTop | toolkit::kAnchorRight | toolkit::kAnchorBottom;

void PlaceLabel(toolkit::Label& label, toolkit::Control& parent, int left, int top,
                const char* family, bool bold, int height, pixels::Color color) {
    label.SetParent(&parent);
    label.SetFontFamily(family);
    label.SetFontBold(bold);
    label.SetFontHeight(height);
    label.SetFontColor(color);
    label.SetBounds(left, top, label.Width(), label.Height());
}

}  // namespace

DisplayWindow::DisplayWindow(toolkit::Application& app, platform::SoundOutput& sound,
                             const DisplaySettings& display_settings)
    : toolkit::Form(app),
      slide_timer(app.Loop()),
      board_poll_timer(app.Loop()),
      call_poll_timer(app.Loop()),
      text_mode_timeout(app.Loop()),
      slide_made_(app.Loop()),
      request_news_(app.Loop()),
      slide_worker_(&app.Loop().Clock(), [this] { slide_made_.Raise(); }),
      slide_cache_(display_settings.slide_cache_bytes),
      slide_show_(slide_view, slide_worker_, slide_cache_),
      display_mode_({slide_view, frame_view, board_text, slide_timer, text_mode_timeout,
                     [&app] { return app.ScreenSize().width; }}),
      board_(display_mode_, app.Loop().Clock(), [this] { request_news_.Raise(); }),
      announcer_(settings_, sound, app.Loop(), display_settings.state_folder,
                 [this] { request_news_.Raise(); }) {
    LayOutAsCreated();
    CoverTheScreen();
}

// The bounds before start-up: what shows when start-up ends early. The views are given to the
// panel bottom to top.
void DisplayWindow::LayOutAsCreated() {
    SetWindowLeft(228);
    SetWindowTop(140);
    SetWindowWidth(910);
    SetWindowHeight(526);
    SetColor(toolkit::clBtnFace);
    SetWindowState(toolkit::WindowState::Maximized);
    SetPointerHidden(true);  // nobody points at a display
    SetOnShow([this] { StartShowing(); });

    panel.SetParent(this);
    panel.SetBounds(0, 0, 894, 488);
    panel.SetAlign(toolkit::Align::Client);

    background_view.SetParent(&panel);
    background_view.SetBounds(1, 1, 892, 486);
    background_view.SetAlign(toolkit::Align::Client);

    slide_view.SetParent(&panel);
    slide_view.SetBounds(9, 41, 424, 432);
    slide_view.SetAnchors(kAllAnchors);

    frame_view.SetParent(&panel);
    frame_view.SetBounds(453, 41, 436, 432);
    frame_view.SetAnchors(kAllAnchors);

    PlaceLabel(version_label, panel, 528, 472, "MS Sans Serif", false, 11, toolkit::clWindowText);
    version_label.SetCaption(std::string("infoscreen ") + kVersion);
    PlaceLabel(board_text, panel, 328, 120, "Comic Sans MS", true, 200, toolkit::clBackground);
    board_text.SetAlignment(toolkit::Alignment::Center);

    slide_timer.Stop();
    slide_timer.SetOnTimer([this] { TurnSlide(); });
    slide_made_.SetOnRaised([this] { TakeWaitingTurn(); });
    // The polls rest while their folders are watched and hold nothing; word of a change
    // resumes them on their own 200 ms and 1 s grids, so a request is taken at the very tick
    // it would have been taken at had they never rested.
    request_news_.SetOnRaised([this] {
        board_poll_timer.Resume();
        call_poll_timer.Resume();
    });
    board_poll_timer.SetInterval(kBoardPollMillis);
    board_poll_timer.SetOnTimer([this] { PollBoard(); });
    call_poll_timer.SetInterval(kCallPollMillis);
    call_poll_timer.SetOnTimer([this] { PollCalls(); });
    text_mode_timeout.Stop();
    text_mode_timeout.SetSingleShot(true);
    text_mode_timeout.SetInterval(kTextModeMillis);
    text_mode_timeout.SetOnTimer([this] { EndTextMode(); });
}

void DisplayWindow::CoverTheScreen() {
    const pixels::Size screen = App().ScreenSize();
    // The left edge takes the screen height, not the width; maximised, the window covers the
    // screen whatever its normal bounds are.
    SetWindowLeft(screen.height + 100);
    SetWindowWidth(screen.width);
    SetWindowHeight(screen.height);
    SetBorderStyle(toolkit::BorderStyle::None);
    SetWindowState(toolkit::WindowState::Maximized);
    SetFormStyle(toolkit::FormStyle::StayOnTop);
}

void DisplayWindow::StartShowing() {
    background_view.LoadFromFile(kBackgroundFile);
    slide_show_.ListSlides();
    StartUp();
    slide_show_.PrepareNext();
}

void DisplayWindow::TurnSlide() {
    const std::size_t index = slide_show_.NextIndex();
    try {
        slide_show_.ShowNext();
    } catch (const std::exception& error) {
        ++slide_load_errors_;
        // The report shows the library's text alone; the journal names the slide as well,
        // once while the rotation waits at it.
        if (index < slide_show_.Paths().size()) {
            const std::string line =
                "the slide \"" + slide_show_.Paths()[index] + "\" cannot be shown: " + error.what();
            if (line != last_slide_failure_) {
                platform::LogLine(line);
                last_slide_failure_ = line;
            }
        }
        throw;
    }
    last_slide_failure_.clear();
    if (slide_show_.NextIndex() > index) {
        ++slides_shown_;
    }
    TellDisplayTick();
}

void DisplayWindow::TakeWaitingTurn() {
    if (!slide_show_.Waiting()) {
        return;
    }
    if (display_mode_.Current() == board::Mode::Text) {
        slide_show_.StopWaiting();
        return;
    }
    TurnSlide();
}

void DisplayWindow::PollBoard() {
    board_.Poll();
    if (board_.MayRest()) {
        board_poll_timer.Pause();
    }
    if (display_mode_.Current() == board::Mode::Text) {
        // Text mode drops a turn still waiting for its slide: the slide comes at the first
        // turn after the return, a full interval later, even if text mode ends before it is
        // made.
        slide_show_.StopWaiting();
    }
    TellDisplayTick();
}

void DisplayWindow::PollCalls() {
    call_poll_timer.Stop();
    announcer_.Poll();
    call_poll_timer.Restart();  // the next poll a full interval after the sounds
    if (announcer_.MayRest()) {
        call_poll_timer.Pause();
    }
    TellDisplayTick();
}

void DisplayWindow::EndTextMode() {
    board_.ReturnToSlides();
    board_poll_timer.Resume();  // a board file the folder kept is shown again
    TellDisplayTick();
}

void DisplayWindow::TellDisplayTick() {
    if (on_display_tick_) {
        on_display_tick_();
    }
}

monitoring::ScreenActivity DisplayWindow::Activity() const {
    if (announcer_.Announcing()) {
        return monitoring::ScreenActivity::Announcing;
    }
    return display_mode_.Current() == board::Mode::Text ? monitoring::ScreenActivity::Text
                                                        : monitoring::ScreenActivity::Slides;
}

void DisplayWindow::FillHealthFigures(monitoring::HealthFigures& figures) {
    figures.activity = Activity();
    figures.slides_shown = slides_shown_;
    figures.slide_load_errors = slide_load_errors_;
    auto requests = [](const platform::DroppedFile::Tally& tally) {
        return monitoring::RequestFigures{tally.taken, tally.set_aside, tally.undeletable};
    };
    figures.board_requests = requests(board_.RequestCounts());
    figures.call_requests = requests(announcer_.RequestCounts());
    const toolkit::PictureWorker::DecodeTimes times = slide_worker_.DecodeTimesSoFar();
    figures.slide_decodes = times.decodes;
    figures.slide_decode_seconds = times.seconds;
}

}  // namespace app
