#pragma once

#include <string>
#include <vector>

namespace platform {

// From now on ALSA's own messages, which it would write to standard error (an underrun many
// times a second under load, a screenful when there is no card), come to our log: each kind
// once, and again only after a minute without it.
void SendAlsaMessagesToLog();

// While one lives, ALSA's messages are held instead of logged: an open that tries devices
// one after another logs what matters itself.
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

// A sound card as the choice of a device needs it: its PCM playback devices, which of them
// go out over HDMI, and which have a TV (or any sink) on the other end.
struct AlsaCard {
    std::string id;  // as in "CARD=": "vc4hdmi0", "PCH", "Intel"
    struct Pcm {
        int device = 0;  // as in "DEV=" of hw: and plughw:
        bool hdmi = false;
        bool connected = false;  // its ELD or jack says a sink is there
    };
    std::vector<Pcm> pcms;  // in the order of their numbers
};

// The sound cards of the machine, read through ALSA's control interface.
std::vector<AlsaCard> AlsaCards();

// Devices that may play where ALSA's default device refuses ordinary samples, best first: an
// HDMI port with a TV on it (its "hdmi:" device, which converts to the IEC958 subframes that a
// Raspberry Pi's HDMI takes, then its plughw:), then each card's first device that is no HDMI
// port, then the first HDMI port of cards where none says a TV is there (a TV that is off may
// not say). A card without HDMI is never tried as "hdmi:".
std::vector<std::string> AlsaDevicesToTry(const std::vector<AlsaCard>& cards);

}  // namespace platform
