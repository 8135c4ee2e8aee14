/*
 * Ties the window, the sleep driver and the health reporter to one run of the message loop.
 */
#include "app/program.h"

#include <memory>
#include <utility>

#include "app/display_window.h"
#include "app/screen_sleep_driver.h"

namespace app {

void RunProgram(toolkit::Application& app, platform::SoundOutput& sound,
                const HealthServices* health, HealthSettings settings,
                const DisplaySettings& display_settings, const std::function<void()>& after_loop) {
    DisplayWindow form(app, sound, display_settings);
    // Declared between the window and the reporter, so that the reporter is destroyed first and
    // the window last.
    std::unique_ptr<ScreenSleepDriver> sleep;
    std::unique_ptr<HealthReporter> reporter;
    if (health != nullptr) {
        sleep = std::make_unique<ScreenSleepDriver>(form, *health, settings);
        // The driver has read the settings by now, so they can be moved here.
        reporter = std::make_unique<HealthReporter>(form, *sleep, *health, std::move(settings));
    }
    form.Show();
    if (sleep) {
        sleep->Follow();
    }
    app.Run();
    if (after_loop) {
        after_loop();
    }
}

}  // namespace app
