#pragma once

#include <functional>

#include "app/display_settings.h"
#include "app/health_reporter.h"
#include "platform/sound/sound_output.h"
#include "toolkit/application.h"

namespace app {

// The program entry after the application object exists: creates the main window, shows it
// (its show handler runs first) and runs the message loop until the window is closed. With
// health services, the health reporter watches the display meanwhile. `after_loop` runs once
// the loop has ended, before the window is taken down.
void RunProgram(toolkit::Application& app, platform::SoundOutput& sound,
                const HealthServices* health = nullptr, HealthSettings settings = {},
                const DisplaySettings& display_settings = {},
                const std::function<void()>& after_loop = {});

}  // namespace app
