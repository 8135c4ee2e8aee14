#pragma once

#include <vector>

#include "platform/system/clock.h"

namespace platform {

// The power of the screen itself, for screens that sleep outside opening hours. Neither call
// blocks the caller for longer than a request to the display server.
class PanelPower {
  public:
    virtual ~PanelPower() = default;
    virtual void Sleep() = 0;
    virtual void Wake() = 0;
    // How long a screen woken now takes to show a picture and play its sound again (HDMI
    // sound travels in the picture's signal): what a call waits before its first sound.
    virtual Millis WakingTime() const { return 0; }
};

// The real screen: HDMI-CEC standby and "image view on" through the kernel's CEC framework
// (cec-ctl of v4l-utils, run in the background, where /dev/cec0 exists); under X also DPMS
// off where the server has it, and the X screen saver, blanking, which darkens the screen
// everywhere. Under Wayland only CEC. What is missing is logged once.
class DisplayPanelPower final : public PanelPower {
  public:
    DisplayPanelPower();
    ~DisplayPanelPower() override;
    DisplayPanelPower(const DisplayPanelPower&) = delete;
    DisplayPanelPower& operator=(const DisplayPanelPower&) = delete;

    void Sleep() override;
    void Wake() override;
    // 3 s with CEC (a TV out of standby), 1 s with DPMS only (a monitor's power saving), none
    // when the screen was only blanked.
    Millis WakingTime() const override;

  private:
    // The X server's connection is opened at the first use: most screens never sleep.
    void ConnectOnce();
    void SendCec(const char* message);
    void ReapCec();

    void* x_display_ = nullptr;  // the X server's connection, for DPMS
    std::vector<int> cec_children_;
    bool dpms_ = false;
    int saved_blanking_ = 0;  // DontPreferBlanking, as the kiosk's session sets it
    bool tried_to_connect_ = false;
    bool told_no_power_control_ = false;
};

}  // namespace platform
