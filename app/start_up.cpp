#include "app/start_up.h"

namespace app {

int Half(int n) {
    int half = n / 2;
    if (n % 2 != 0 && half % 2 != 0) {
        ++half;
    }
    return half;
}

void DisplayWindow::StartUp() {
    toolkit::Application& app = App();
    auto W = [&app] { return app.ScreenSize().width; };
    auto H = [&app] { return app.ScreenSize().height; };

    settings_.SlideSeconds = 10;
    if (!settings::ReadSettings(settings_)) {
        app.MessageBox(kSettingsUnreadable, app.Title(), toolkit::MessageIcon::None);
    }
    call_poll_timer.Resume();  // the call file's name is known now
    // A 32-bit product, taken as an unsigned count of milliseconds.
    slide_timer.SetInterval(std::uint32_t(settings_.SlideSeconds) * 1000u);
    slide_show_.StartFromFirst();

    // First sized for a half screen, then widened: views at least 40 pixels narrower than
    // the screen, and at least 90 pixels lower.
    for (toolkit::Image* view : {&slide_view, &frame_view}) {
        view->SetHeight(Half(H()));
        view->SetWidth(Half(W()) + 80);
        view->SetTop(40);
        view->SetMaxWidth(Half(W()) + 80);
        view->SetMinWidth(Half(W()) - 50);
        view->SetMinHeight(H() - 90);
    }
    display_mode_.StartSlidesAtStartUp();
    frame_view.LoadFromFile(kFrameFile);

    version_label.SetFontSize(7);
    version_label.SetTop(H() - 15);
    version_label.SetLeft(50);
    for (toolkit::Image* view : {&slide_view, &frame_view}) {
        view->SetMaxWidth(W());
        view->SetMinWidth(W() - 40);
    }
    background_view.SendToBack();
    board_text.SetTop(100);
    board_text.SetLeft(400);
    board_text.SetMaxHeight(H() - 210);
}

}  // namespace app
