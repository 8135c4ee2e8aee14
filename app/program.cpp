#include "app/program.h"

#include <memory>
#include <utility>

#include "app/display_window.h"

namespace app {

void RunProgram(toolkit::Application& app, platform::SoundOutput& sound,
                const HealthServices* health, HealthSettings settings,
                const DisplaySettings& display_settings, const std::function<void()>& after_loop) {
    DisplayWindow form(app, sound, display_settings);
    std::unique_ptr<HealthReporter> reporter;
    if (health != nullptr) {
        reporter = std::make_unique<HealthReporter>(form, *health, std::move(settings));
    }
    form.Show();
    if (reporter) {
        reporter->Check();
    }
    app.Run();
    if (after_loop) {
        after_loop();
    }
}

}  // namespace app
