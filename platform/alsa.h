#pragma once

#include <string>
#include <vector>

namespace platform {

// From now on ALSA's own messages, which it would write to standard error (an underrun many
// times a second under load, a screenful when there is no card), come to our log: each kind
// once, and again only after a minute without it.
void SendAlsaMessagesToLog();

// While one lives, ALSA's messages are kept instead of said: an open that tries devices one
// after another says what matters itself.
class HeldAlsaMessages {
  public:
    HeldAlsaMessages();
    ~HeldAlsaMessages();
    HeldAlsaMessages(const HeldAlsaMessages&) = delete;
    HeldAlsaMessages& operator=(const HeldAlsaMessages&) = delete;

    // The first message kept; empty when none came.
    std::string First() const;
};

// True when the machine has no sound card at all.
bool NoSoundCard();

// Devices that may play where ALSA's default device refuses ordinary samples: for each card,
// its HDMI device (which takes IEC958 subframes only on a Raspberry Pi, and converts to them),
// then its first device with conversions: "hdmi:CARD=vc4hdmi0,DEV=0",
// "plughw:CARD=vc4hdmi0,DEV=0".
std::vector<std::string> AlsaDevicesToTry();

}  // namespace platform
