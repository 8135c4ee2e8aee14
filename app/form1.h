#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "announcer/call_announcer.h"
#include "board/board_poller.h"
#include "board/display_modes.h"
#include "monitoring/health_figures.h"
#include "platform/sound_output.h"
#include "settings/settings.h"
#include "slides/slide_show.h"
#include "toolkit/form.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/memo.h"
#include "toolkit/panel.h"
#include "toolkit/timer.h"

namespace app {

// The message of the settings box.
inline constexpr const char* kSettingsUnreadable = "Не удалось прочитать файл Settings.ini!";

// The main window: every visible view, hidden line buffer and timer of the display.
class TForm1 : public toolkit::Form {
  public:
    // Creates the components from the window's description (Timer2 and Timer3 run from then
    // on), then runs FormCreate. The global Form1 refers to the window from the start.
    TForm1(toolkit::Application& app, platform::SoundOutput& sound);
    ~TForm1() override;

    toolkit::Timer Timer1;
    toolkit::Image Image1;
    toolkit::Image Image2;
    toolkit::Memo Memo1;
    toolkit::Panel Panel1;
    toolkit::Image Image3;
    toolkit::Memo Memo2;
    toolkit::Label Label1;
    toolkit::Label Label2;
    toolkit::Memo Memo3;
    toolkit::Label Label3;
    toolkit::Label Label4;
    toolkit::Timer Timer2;
    toolkit::Timer Timer3;
    toolkit::Memo Memo;
    toolkit::Timer Timer4;

    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer();

    // The values of Settings.ini and the slide table, globals of the window's unit.
    settings::Settings Settings;
    slides::SlideTable Slides;

    // Called after each tick that may have changed what is on screen (a slide, the mode).
    std::function<void()> OnDisplayTick;
    // What the display shows now.
    monitoring::DisplayMode Mode() const;
    // The display's state and counts, for the health figures (not the times).
    void FillHealthFigures(monitoring::HealthFigures& figures);

  private:
    void CreateComponents();
    void TellDisplayTick();

    // Decodes the next slide while the current one is on screen.
    toolkit::PictureWorker slide_worker_;
    board::DisplayParts display_;
    board::BoardPoller board_;
    announcer::CallAnnouncer announcer_;
    std::uint64_t slides_shown_ = 0;
    std::uint64_t slide_load_errors_ = 0;
};

// The one main window.
extern TForm1* Form1;

// The start-up sequence: settings, slide timer, layout from the screen size.
void InitDisplay();

// Half of n, to the nearest integer, an exact half going to the even neighbour.
int Half(int n);

}  // namespace app
