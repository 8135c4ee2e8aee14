#pragma once

#include <optional>

#include "platform/system/clock.h"

namespace platform {

// What the program tells the service manager that started it: that the display is up, and,
// while the service asks for a watchdog, that the event loop is alive.
class ServiceStatus {
  public:
    virtual ~ServiceStatus() = default;
    // The display is on screen (notified once; later calls do nothing).
    virtual void Ready() = 0;
    // How often the loop must ping the watchdog; none when there is no watchdog.
    virtual std::optional<Millis> AliveInterval() const = 0;
    // The loop is alive.
    virtual void Alive() = 0;
};

// systemd's notify protocol through libsystemd's sd_notify: READY=1 once, WATCHDOG=1 at half
// the WATCHDOG_USEC that the service manager set. Does nothing at all without NOTIFY_SOCKET.
class SystemdStatus final : public ServiceStatus {
  public:
    SystemdStatus();
    void Ready() override;
    std::optional<Millis> AliveInterval() const override { return alive_interval_; }
    void Alive() override;

  private:
    bool enabled_ = false;
    bool ready_ = false;
    std::optional<Millis> alive_interval_;
};

}  // namespace platform
