#pragma once

#include <optional>
#include <string>

#include "platform/system/clock.h"

namespace platform {

// Where the announcements play. The program uses SDL2_mixer; tests use a fake that records.
class SoundOutput {
  public:
    virtual ~SoundOutput() = default;
    // Starts playing the sound file at that path (one of this system) and returns how long it
    // lasts in milliseconds. A name that is no playable file, an empty one included, plays
    // the built-in chime. When no device plays it (none opens, or it refuses the sound) it
    // returns none at once, and the next call tries to open the device again.
    virtual std::optional<Millis> Start(const std::string& name) = 0;
    // Called once the sound's length has passed: lets the output drain, then stops it.
    virtual void Finish() = 0;
    // Stops the sound at once: the program is ending in the middle of it (it is played again
    // whole at the next start).
    virtual void Cut() = 0;
};

}  // namespace platform
