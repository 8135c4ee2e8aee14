#include <systemd/sd-daemon.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/system/service_status.h"

namespace platform {

SystemdStatus::SystemdStatus() {
    const char* socket = std::getenv("NOTIFY_SOCKET");
    enabled_ = socket != nullptr && *socket != '\0';
    if (!enabled_) {
        return;
    }
    std::uint64_t microseconds = 0;
    // > 0 when the service manager watches this very process.
    if (sd_watchdog_enabled(0, &microseconds) > 0 && microseconds > 0) {
        // Twice per period, so that one late wake-up costs no restart.
        alive_interval_ = std::max<Millis>(1, Millis(microseconds / 1000 / 2));
    }
}

void SystemdStatus::Ready() {
    if (!enabled_ || ready_) {
        return;
    }
    ready_ = true;
    sd_notify(0, "READY=1");
}

void SystemdStatus::Alive() {
    if (enabled_ && alive_interval_) {
        sd_notify(0, "WATCHDOG=1");
    }
}

}  // namespace platform
