#include "app/start_up.h"

namespace app {

int Half(int n) {
    int half = n / 2;
    if (n % 2 != 0 && half % 2 != 0) {
        ++half;
    }
    return half;
}

void StartUp(DisplayWindow& window) {
    toolkit::Application& app = window.App();
    auto W = [&app] { return app.ScreenSize().width; };
    auto H = [&app] { return app.ScreenSize().height; };

    window.settings.SlideSeconds = 10;
    if (!settings::ReadSettings(window.settings)) {
        app.MessageBox(kSettingsUnreadable, app.Title(), toolkit::MessageIcon::None);
    }
    // A 32-bit product, taken as an unsigned count of milliseconds.
    window.slide_timer.SetInterval(std::uint32_t(window.settings.SlideSeconds) * 1000u);
    window.slide_show_.StartFromFirst();

    // First sized for a half screen, then widened: views at least 40 pixels narrower than
    // the screen, and at least 90 pixels lower.
    for (toolkit::Image* view : {&window.slide_view, &window.frame_view}) {
        view->SetHeight(Half(H()));
        view->SetWidth(Half(W()) + 80);
        view->SetTop(40);
        view->SetMaxWidth(Half(W()) + 80);
        view->SetMinWidth(Half(W()) - 50);
        view->SetMinHeight(H() - 90);
    }
    window.display_mode_.StartSlidesAtStartUp();
    window.frame_view.LoadFromFile(kFrameFile);

    window.version_label.SetFontSize(7);
    window.version_label.SetTop(H() - 15);
    window.version_label.SetLeft(50);
    for (toolkit::Image* view : {&window.slide_view, &window.frame_view}) {
        view->SetMaxWidth(W());
        view->SetMinWidth(W() - 40);
    }
    window.background_view.SendToBack();
    window.board_text.SetTop(100);
    window.board_text.SetLeft(400);
    window.board_text.SetMaxHeight(H() - 210);
}

}  // namespace app
