#include "app/display_window.h"

#include <string>
#include <utility>

#include "app/start_up.h"
#include "app/version.h"
#include "platform/requests/quiet_file_rule.h"
#include "platform/system/log.h"
#include "platform/system/memory.h"
#include "toolkit/colors.h"

namespace app {

namespace {

constexpr unsigned kAllAnchors =
    toolkit::kAnchorLeft | toolkit::kAnchorTop | toolkit::kAnchorRight | toolkit::kAnchorBottom;

// The bounds as created, before start-up lays the window out for the screen: a window of a
// desktop, with the slide and frame views side by side.
struct CreatedBounds {
    pixels::Rect window, panel, background, slide_view, frame_view;
    pixels::Point version, board_text;  // the labels' top left corners
};
constexpr CreatedBounds kCreated{
    .window = {228, 140, 910, 526},
    .panel = {0, 0, 894, 488},
    .background = {1, 1, 892, 486},
    .slide_view = {9, 41, 424, 432},
    .frame_view = {453, 41, 436, 432},
    .version = {528, 472},
    .board_text = {328, 120},
};
constexpr int kVersionFontHeight = 11;
constexpr int kBoardTextFontHeight = 200;

void PlaceAt(toolkit::Control& control, const pixels::Rect& bounds) {
    control.SetBounds(bounds.left, bounds.top, bounds.width, bounds.height);
}

void PlaceLabel(toolkit::Label& label, toolkit::Control& parent, pixels::Point corner,
                const char* family, bool bold, int height, pixels::Color color) {
    label.SetParent(&parent);
    label.SetFontFamily(family);
    label.SetFontBold(bold);
    label.SetFontHeight(height);
    label.SetFontColor(color);
    label.SetBounds(corner.x, corner.y, label.Width(), label.Height());
}

}  // namespace

DisplayWindow::DisplayWindow(toolkit::Application& app, platform::SoundOutput& sound,
                             const DisplaySettings& display_settings)
    : toolkit::Form(app),
      timers_(app.Loop()),
      slide_made_(app.Loop()),
      request_news_(app.Loop()),
      picture_quiet_(app.Loop().Clock()),
      slide_worker_(
          &app.Loop().Clock(), [this] { slide_made_.Raise(); }, &picture_quiet_),
      slide_cache_(display_settings.slide_cache_bytes.value_or(0)),
      slide_cache_follows_view_(!display_settings.slide_cache_bytes),
      slide_show_(views_.slide, slide_worker_, slide_cache_, picture_quiet_,
                  display_settings.slides_follow_folder ? slides::Listing::FollowsFolder
                                                        : slides::Listing::AtStart),
      display_mode_({views_.slide, views_.frame, views_.board_text, timers_.slide_turn,
                     timers_.text_mode_timeout, [&app] { return app.ScreenSize().width; }}),
      board_(
          display_mode_, app.Loop().Clock(), [this] { request_news_.Raise(); },
          display_settings.state_folder),
      announcer_(settings_, sound, app.Loop(), display_settings.state_folder,
                 [this] { request_news_.Raise(); }) {
    LayOutAsCreated();
    WireTimers();
    CoverTheScreen();
}

// The bounds before start-up: what shows when start-up ends early. The views are given to the
// panel bottom to top.
void DisplayWindow::LayOutAsCreated() {
    SetWindowLeft(kCreated.window.left);
    SetWindowTop(kCreated.window.top);
    SetWindowWidth(kCreated.window.width);
    SetWindowHeight(kCreated.window.height);
    SetColor(toolkit::clBtnFace);
    SetWindowState(toolkit::WindowState::Maximized);
    SetPointerHidden(true);  // nobody points at a display
    SetOnShow([this] { StartShowing(); });
    // The screen's size changed: the panel, the background and the anchored views have
    // followed the window, the view that is not shown goes off the new screen, and the slides
    // are made for the view's new size from now on.
    SetOnResized([this] {
        display_mode_.FollowScreenWidth();
        FitSlideCacheToTheView();
    });

    views_.panel.SetParent(this);
    PlaceAt(views_.panel, kCreated.panel);
    views_.panel.SetAlign(toolkit::Align::Client);

    views_.background.SetParent(&views_.panel);
    PlaceAt(views_.background, kCreated.background);
    views_.background.SetAlign(toolkit::Align::Client);

    for (auto [view, bounds] : {std::pair{&views_.slide, kCreated.slide_view},
                                std::pair{&views_.frame, kCreated.frame_view}}) {
        view->SetParent(&views_.panel);
        PlaceAt(*view, bounds);
        view->SetAnchors(kAllAnchors);
    }

    PlaceLabel(views_.version, views_.panel, kCreated.version, "MS Sans Serif", false,
               kVersionFontHeight, toolkit::clWindowText);
    views_.version.SetCaption(std::string("infoscreen ") + kVersion);
    PlaceLabel(views_.board_text, views_.panel, kCreated.board_text, "Comic Sans MS", true,
               kBoardTextFontHeight, toolkit::clBackground);
    views_.board_text.SetAlignment(toolkit::Alignment::Center);
}

void DisplayWindow::WireTimers() {
    timers_.slide_turn.SetOnTimer([this] { TurnSlide(); });
    timers_.slide_look_again.SetSingleShot(true);
    timers_.slide_look_again.SetInterval(std::uint32_t(platform::kQuietMillis));
    timers_.slide_look_again.SetOnTimer([this] { TakeSettlingTurn(); });
    slide_made_.SetOnRaised([this] { TakeWaitingTurn(); });
    // The polls rest while their folders are watched and hold nothing; word of a change
    // resumes them on their own 200 ms and 1 s grids, so a request is taken at the very tick
    // it would have been taken at had they never rested.
    request_news_.SetOnRaised([this] {
        timers_.board_poll.Resume();
        timers_.call_poll.Resume();
    });
    timers_.board_poll.SetInterval(kBoardPollMillis);
    timers_.board_poll.SetOnTimer([this] { PollBoard(); });
    timers_.call_poll.SetInterval(kCallPollMillis);
    timers_.call_poll.SetOnTimer([this] { PollCalls(); });
    timers_.board_poll.Start();
    timers_.call_poll.Start();
    timers_.text_mode_timeout.SetSingleShot(true);
    timers_.text_mode_timeout.SetInterval(kTextModeMillis);
    timers_.text_mode_timeout.SetOnTimer([this] { EndTextMode(); });
}

void DisplayWindow::CoverTheScreen() {
    const pixels::Size screen = App().ScreenSize();
    // The left edge takes the screen height, not the width; maximised, the window covers the
    // screen whatever its normal bounds are.
    SetWindowLeft(screen.height + board::kHiddenViewMargin);
    SetWindowWidth(screen.width);
    SetWindowHeight(screen.height);
    SetBorderStyle(toolkit::BorderStyle::None);
    SetWindowState(toolkit::WindowState::Maximized);
    SetFormStyle(toolkit::FormStyle::StayOnTop);
}

void DisplayWindow::StartShowing() {
    views_.background.LoadFromFileOnceSettled(kBackgroundFile, picture_quiet_, App().Loop());
    slide_show_.ListSlides();
    StartUp({App(), settings_, views_, timers_, slide_show_, display_mode_, picture_quiet_}).Run();
    FitSlideCacheToTheView();
    board_.ShowRecordedText(kTextModeMillis);
    slide_show_.PrepareNext();
}

void DisplayWindow::TurnSlide() {
    const std::size_t index = slide_show_.NextIndex();
    try {
        slide_show_.ShowNext();
    } catch (const std::exception& error) {
        NoteSlideFailure(index, error);
        throw;
    }
    if (slide_show_.Settling()) {
        timers_.slide_look_again.Restart();
        return;
    }
    last_slide_failure_.clear();
    if (slide_show_.NextIndex() > index) {
        ++slides_shown_;
    }
    TellDisplayTick();
}

void DisplayWindow::NoteSlideFailure(std::size_t index, const std::exception& error) {
    ++slide_load_errors_;
    // The report shows the library's text alone; the journal names the slide as well, once
    // while the rotation waits at it.
    if (index >= slide_show_.Paths().size()) {
        return;
    }
    const std::string line =
        "the slide \"" + slide_show_.Paths()[index] + "\" cannot be shown: " + error.what();
    if (line != last_slide_failure_) {
        platform::LogLine(line);
        last_slide_failure_ = line;
    }
}

void DisplayWindow::FitSlideCacheToTheView() {
    if (slide_cache_follows_view_) {
        slide_cache_.SetBudget(DefaultSlideCacheBytes({views_.slide.Width(), views_.slide.Height()},
                                                      platform::PhysicalMemoryBytes()));
    }
}

bool DisplayWindow::DropWaitingTurnInTextMode() {
    if (display_mode_.Current() != board::Mode::Text) {
        return false;
    }
    slide_show_.StopWaiting();
    return true;
}

void DisplayWindow::TakeWaitingTurn() {
    if (slide_show_.Waiting() && !DropWaitingTurnInTextMode()) {
        TurnSlide();
    }
}

void DisplayWindow::TakeSettlingTurn() {
    if (slide_show_.Settling() && !DropWaitingTurnInTextMode()) {
        TurnSlide();
    }
}

void DisplayWindow::PollBoard() {
    board_.Poll();
    if (board_.MayRest()) {
        timers_.board_poll.Pause();
    }
    DropWaitingTurnInTextMode();
    TellDisplayTick();
}

void DisplayWindow::PollCalls() {
    timers_.call_poll.Stop();
    announcer_.Poll();
    timers_.call_poll.Restart();  // the next poll a full interval after the sounds
    if (announcer_.MayRest()) {
        timers_.call_poll.Pause();
    }
    TellDisplayTick();
}

void DisplayWindow::EndTextMode() {
    board_.ReturnToSlides();
    timers_.board_poll.Resume();  // a board file the folder kept is shown again
    TellDisplayTick();
}

void DisplayWindow::SetBeforeCall(std::function<platform::Millis()> handler) {
    announcer_.SetBeforeCall(std::move(handler));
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
    figures.slides_in_rotation = slide_show_.Paths().size();
    figures.slides_skipped.clear();
    for (std::size_t cause = 0; cause < slides::kSkipCauses; ++cause) {
        figures.slides_skipped.emplace_back(slides::SkipCauseName(slides::SkipCause(cause)),
                                            slide_show_.SkippedCounts()[cause]);
    }
    auto requests = [](const platform::DroppedFile::Tally& tally) {
        return monitoring::RequestFigures{tally.taken, tally.set_aside, tally.kept};
    };
    figures.board_requests = requests(board_.RequestCounts());
    figures.call_requests = requests(announcer_.RequestCounts());
    const toolkit::PictureWorker::DecodeTimes times = slide_worker_.DecodeTimesSoFar();
    figures.slide_decodes = times.decodes;
    figures.slide_decode_seconds = times.seconds;
}

}  // namespace app
