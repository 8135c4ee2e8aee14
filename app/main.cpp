#include <cstdio>
#include <exception>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/sdl_sound_output.h"
#include "platform/sdl_window_system.h"
#include "platform/service_status.h"

namespace {

// Set on unattended screens (the kiosk service does): reports close themselves after so many
// seconds and also go to standard error.
constexpr const char* kReportSecondsVariable = "INFOSCREEN_REPORT_SECONDS";

}  // namespace

int main() {
    platform::IgnoreBrokenPipe();
    platform::KeepFreedMemoryForReuse();
    try {
        platform::SteadyClock clock;
        platform::SystemdStatus status;
        platform::SdlWindowSystem windows(clock);
        platform::SdlSoundOutput sound;
        toolkit::Application app(
            clock, windows, toolkit::ApplicationTitle(platform::ProgramPath()),
            {platform::PositiveSecondsFromEnvironment(kReportSecondsVariable), nullptr, &status});
        app::RunProgram(app, sound);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "infoscreen: %s\n", error.what());
        return 1;
    }
}
