#include <cstdio>
#include <exception>

#include "app/health_reporter.h"
#include "app/program.h"
#include "monitoring/observed_sound_output.h"
#include "monitoring/observed_window_system.h"
#include "platform/screen/panel_power.h"
#include "platform/screen/sdl_window_system.h"
#include "platform/sound/sdl_sound_output.h"
#include "platform/system/clock.h"
#include "platform/system/file_publisher.h"
#include "platform/system/memory.h"
#include "platform/system/process.h"
#include "platform/system/service_status.h"
#include "platform/system/wall_clock.h"

namespace {

// Set on unattended screens (the kiosk service does): reports close themselves after so many
// seconds and also go to standard error.
constexpr const char* kReportSecondsVariable = "INFOSCREEN_REPORT_SECONDS";

}  // namespace

int main() {
    platform::KeepStandardStreamsOpen();
    platform::IgnoreBrokenPipe();
    platform::KeepFreedMemoryForReuse();
    try {
        platform::SteadyClock clock;
        platform::SystemdStatus status;
        platform::SdlWindowSystem screen(clock);
        monitoring::ObservedWindowSystem windows(screen, clock);
        platform::SdlSoundOutput speakers;
        monitoring::ObservedSoundOutput sound(speakers);
        platform::SystemWallClock wall_clock;
        platform::DisplayPanelPower panel;
        platform::FilePublisher publisher;
        toolkit::Application app(
            clock, windows, toolkit::ApplicationTitle(platform::ProgramPath()),
            {platform::PositiveSecondsFromEnvironment(kReportSecondsVariable), nullptr, &status});
        const app::HealthServices health{wall_clock, windows, sound, panel, publisher};
        // Taking the window down waits for the X server's answer, which SDL may wait for in
        // vain: a stopped display ends within two seconds whatever hangs.
        app::RunProgram(app, sound, &health, app::HealthSettingsFromEnvironment(),
                        app::DisplaySettingsFromEnvironment(),
                        [&screen] { platform::EndWithin(2000, screen.DisplayLost() ? 1 : 0); });
        if (screen.DisplayLost()) {
            std::fprintf(stderr, "infoscreen: the connection to the X server was lost\n");
            return 1;
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "infoscreen: %s\n", error.what());
        return 1;
    }
}
