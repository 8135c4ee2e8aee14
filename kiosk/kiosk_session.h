#pragma once

#include <string>
#include <vector>

#include "kiosk/tv_mode_policy.h"
#include "pixels/geometry.h"
#include "platform/system/child_process.h"

namespace kiosk {

// The kiosk's X session: keeps the TV lit (RandR's notices, no polling) and runs the display,
// starting it again when the screen's size differs from the one it laid itself out for (a TV
// that came after the display, or another TV). Everything the display had in hand comes back
// after such a start, as after any stop.
class KioskSession {
  public:
    KioskSession(TvSettings settings, std::string display, std::vector<std::string> program);
    // Runs until the display ends by itself (its status) or a stop is asked (the display's
    // status once it stopped).
    int Run();

  private:
    // Without RandR: the display alone, as an X session without infoscreen-tv would run it.
    int RunAlone(platform::ChildProcess& child);
    // Stops the display and starts it again for a screen of `size`. False when a stop was
    // asked of the session meanwhile: the display is not started again then.
    bool StartAgain(platform::ChildProcess& child, pixels::Size& laid_out_for, pixels::Size size);

    TvSettings settings_;
    std::string display_;
    std::vector<std::string> program_;
};

}  // namespace kiosk
