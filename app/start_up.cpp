#include "app/start_up.h"

#include <cstdint>

#include "app/display_window.h"

namespace app {
namespace {

// The picture views' top edge.
constexpr int kViewTop = 40;
// Sized for half the screen first: this much wider than half, and at most this much narrower.
constexpr int kHalfScreenWidening = 80;
constexpr int kHalfScreenNarrowing = 50;
// Then widened: at least this much narrower than the screen, and at least this much lower.
constexpr int kViewWidthMargin = 40;
constexpr int kViewHeightMargin = 90;
// The version label: small, near the bottom left.
constexpr int kVersionFontSize = 7;
constexpr int kVersionLeft = 50;
constexpr int kVersionAboveBottom = 15;
// The board text: its top left corner, and the room it leaves below it.
constexpr int kBoardTextLeft = 400;
constexpr int kBoardTextTop = 100;
constexpr int kBoardTextHeightMargin = 210;

}  // namespace

int Half(int n) {
    int half = n / 2;
    if (n % 2 != 0 && half % 2 != 0) {
        ++half;
    }
    return half;
}

void StartUp::Run() {
    ReadSettings();
    SizeViewsForHalfScreen();
    parts_.display_mode.StartSlidesAtStartUp();
    parts_.views.frame.LoadFromFileOnceSettled(kFrameFile, parts_.picture_quiet, parts_.app.Loop());
    PlaceVersionLabel();
    WidenViewsToTheScreen();
    parts_.views.background.SendToBack();
    PlaceBoardText();
}

void StartUp::ReadSettings() {
    settings::Settings& settings = parts_.settings;
    settings.slide_seconds = 10;
    if (!settings::ReadSettings(settings)) {
        parts_.app.MessageBox(kSettingsUnreadable, parts_.app.Title(), toolkit::MessageIcon::None);
    }
    parts_.timers.call_poll.Resume();  // the call file's name is known now
    // A 32-bit product, taken as an unsigned count of milliseconds.
    parts_.timers.slide_turn.SetInterval(std::uint32_t(settings.slide_seconds) * 1000u);
    parts_.slide_show.StartFromFirst();
}

void StartUp::SizeViewsForHalfScreen() {
    for (toolkit::Image* view : {&parts_.views.slide, &parts_.views.frame}) {
        view->SetHeight(Half(Screen().height));
        view->SetWidth(Half(Screen().width) + kHalfScreenWidening);
        view->SetTop(kViewTop);
        view->SetMaxWidth(Half(Screen().width) + kHalfScreenWidening);
        view->SetMinWidth(Half(Screen().width) - kHalfScreenNarrowing);
        view->SetMinHeight(Screen().height - kViewHeightMargin);
    }
}

void StartUp::PlaceVersionLabel() {
    toolkit::Label& version = parts_.views.version;
    version.SetFontSize(kVersionFontSize);
    version.SetTop(Screen().height - kVersionAboveBottom);
    version.SetLeft(kVersionLeft);
}

void StartUp::WidenViewsToTheScreen() {
    for (toolkit::Image* view : {&parts_.views.slide, &parts_.views.frame}) {
        view->SetMaxWidth(Screen().width);
        view->SetMinWidth(Screen().width - kViewWidthMargin);
    }
}

void StartUp::PlaceBoardText() {
    toolkit::Label& board_text = parts_.views.board_text;
    board_text.SetTop(kBoardTextTop);
    board_text.SetLeft(kBoardTextLeft);
    board_text.SetMaxHeight(Screen().height - kBoardTextHeightMargin);
}

}  // namespace app
