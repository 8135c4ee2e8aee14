#include <cstdio>
#include <exception>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/sdl_sound_output.h"
#include "platform/sdl_window_system.h"

int main() {
    try {
        platform::SteadyClock clock;
        platform::SdlWindowSystem windows(clock);
        platform::SdlSoundOutput sound;
        toolkit::Application app(clock, windows,
                                 toolkit::ApplicationTitle(platform::ProgramPath()));
        app::RunProgram(app, sound);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "infoscreen: %s\n", error.what());
        return 1;
    }
}
