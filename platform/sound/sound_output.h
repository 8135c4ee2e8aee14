#pragma once

#include <string>

#include "platform/system/clock.h"

namespace platform {

// What starting a sound gave: it plays for `length` milliseconds, or no device plays it.
struct SoundStart {
    enum class Outcome { Playing, Unheard };
    Outcome outcome = Outcome::Unheard;
    Millis length = 0;  // 0 when unheard

    bool Heard() const { return outcome == Outcome::Playing; }
};

// Where the announcements play. The program uses SDL2_mixer; tests use a fake that records.
class SoundOutput {
  public:
    virtual ~SoundOutput() = default;
    // Starts playing the sound file at that path (one of this system) and says how long it
    // lasts. A name that is no playable file, an empty one included, plays the built-in chime.
    // When no device plays it (none opens, or it refuses the sound) it returns Unheard at once,
    // and the next call tries to open the device again.
    [[nodiscard]] virtual SoundStart Start(const std::string& name) = 0;
    // Called once the sound's length has passed: lets the output drain, then stops it.
    virtual void Finish() = 0;
    // Stops the sound at once: the program is ending in the middle of it (it is played again
    // whole at the next start).
    virtual void Cut() = 0;
};

}  // namespace platform
