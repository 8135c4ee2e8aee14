/*
 * Applies the settings and lays the window out from the screen size, once Form1 is set. The
 * settings come first because the slide interval is taken from them; the two picture views are
 * then sized for half the screen and later widened to nearly all of it.
 */
#include "app/form1.h"

namespace app {

int Half(int n) {
    int half = n / 2;
    // 1079 gives 540, as the half 539 is odd and goes up; 1081 stays at 540.
    if (n % 2 != 0 && half % 2 != 0) {
        ++half;
    }
    return half;
}

void InitDisplay() {
    TForm1& form = *Form1;
    toolkit::Application& app = form.App();
    auto W = [&app] { return app.ScreenSize().width; };
    auto H = [&app] { return app.ScreenSize().height; };

    form.Settings.SlideSeconds = 10;
    if (settings::ReadSettings(form.Memo.Lines, form.Settings)) {
        form.Timer3.SetEnabled(true);
    } else {
        app.MessageBox(kSettingsUnreadable, app.Title(), toolkit::MessageIcon::None);
    }
    form.Timer1.SetEnabled(true);
    // A 32-bit product, taken as an unsigned count of milliseconds.
    form.Timer1.SetInterval(std::uint32_t(form.Settings.SlideSeconds) * 1000u);
    form.Slides.SlideIndex = 0;

    for (toolkit::Image* view : {&form.Image1, &form.Image2}) {
        view->SetHeight(Half(H()));
        view->SetWidth(Half(W()) + 80);
        view->SetLeft(view == &form.Image1 ? 20 : W() + 100);
        view->SetTop(40);
        view->SetMaxWidth(Half(W()) + 80);
        view->SetMinWidth(Half(W()) - 50);
        view->SetMinHeight(H() - 90);
    }
    form.Image2.LoadFromFile("ramka.jpg");

    form.Label1.SetFontColor(toolkit::clRed);
    form.Label1.SetFontSize(25);
    form.Label2.SetFontSize(7);
    form.Label2.SetTop(H() - 15);
    form.Label2.SetLeft(50);
    for (toolkit::Image* view : {&form.Image1, &form.Image2}) {
        // The maximum goes up first: on a screen 1920 wide it was 1040, below the new minimum of
        // 1880.
        view->SetMaxWidth(W());
        view->SetMinWidth(W() - 40);
    }
    form.Image3.SendToBack();
    form.Label3.SetTop(100);
    form.Label3.SetLeft(400);
    form.Label3.SetMaxHeight(H() - 210);
    form.Label4.SetTop(H() - 120);
    form.Label4.SetLeft(100);
    // Past the right edge of the screen, so both memos stay out of sight.
    form.Memo3.SetLeft(W() + 100);
    form.Memo.SetLeft(W() + 100);
}

}  // namespace app
