#pragma once

#include "platform/sound_output.h"
#include "toolkit/application.h"

namespace app {

// The program entry after the application object exists: creates the main window, shows it
// (its show handler runs first) and runs the message loop until the window is closed.
void RunProgram(toolkit::Application& app, platform::SoundOutput& sound);

}  // namespace app
