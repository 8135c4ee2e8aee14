// infoscreen-tv: the kiosk session's manager of the TV, which runs the display program.
//   infoscreen-tv PROGRAM [ARGUMENT...]
// OUTPUT, MODE and ROTATE come from the environment (/etc/default/infoscreen through the
// service), the X server from DISPLAY.
#include <exception>
#include <string>
#include <vector>

#include "kiosk/kiosk_session.h"
#include "platform/system/log.h"
#include "platform/system/process.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        platform::LogLine("usage: infoscreen-tv PROGRAM [ARGUMENT...]");
        return 2;
    }
    platform::KeepStandardStreamsOpen();
    platform::IgnoreBrokenPipe();
    kiosk::TvSettings settings;
    settings.output = platform::EnvironmentText("OUTPUT");
    settings.mode = platform::EnvironmentText("MODE");
    settings.turn = kiosk::TurnNamed(platform::EnvironmentText("ROTATE"));
    try {
        return kiosk::KioskSession(settings, platform::EnvironmentText("DISPLAY"),
                                   std::vector<std::string>(argv + 1, argv + argc))
            .Run();
    } catch (const std::exception& error) {
        platform::LogLine(error.what());
        return 1;
    }
}
