#pragma once

#include "app/display_views.h"
#include "board/display_mode.h"
#include "settings/settings.h"
#include "slides/slide_show.h"
#include "toolkit/application.h"

namespace app {

// Half of n, to the nearest integer, an exact half going to the even neighbour.
int Half(int n);

// The display's start-up, run once when its window is first shown and the background is
// loaded: reads the settings (a box says when they cannot be read), sets the slide interval
// and starts the rotation from the first slide, and lays the views out for the screen, the
// frame picture loaded on the way. An error ends it where it happens: what was laid out so far
// stays, the rest keeps its bounds as created.
class StartUp {
  public:
    // What the start-up sets; all of it belongs to the display window.
    struct Parts {
        toolkit::Application& app;
        settings::Settings& settings;
        DisplayViews& views;
        DisplayTimers& timers;
        slides::SlideShow& slide_show;
        board::DisplayMode& display_mode;
        toolkit::PictureQuietRule& picture_quiet;
    };

    explicit StartUp(const Parts& parts) : parts_(parts) {}
    void Run();

  private:
    void ReadSettings();
    void SizeViewsForHalfScreen();
    void PlaceVersionLabel();
    void WidenViewsToTheScreen();
    void PlaceBoardText();
    pixels::Size Screen() const { return parts_.app.ScreenSize(); }

    Parts parts_;
};

}  // namespace app
