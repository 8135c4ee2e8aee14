#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/sound_output.h"

namespace monitoring {

// A sound output that passes everything on to the real one, counts the sounds started and
// says when one starts (an announcement runs without timer ticks, so nothing else would see
// it begin).
class ObservedSoundOutput final : public platform::SoundOutput {
  public:
    explicit ObservedSoundOutput(platform::SoundOutput& inner) : inner_(inner) {}

    std::function<void()> on_start;
    std::uint64_t SoundsPlayed() const { return played_; }

    platform::Millis Start(const std::string& name) override {
        const platform::Millis length = inner_.Start(name);
        ++played_;
        if (on_start) {
            on_start();
        }
        return length;
    }
    void Finish() override { inner_.Finish(); }

  private:
    platform::SoundOutput& inner_;
    std::uint64_t played_ = 0;
};

}  // namespace monitoring
