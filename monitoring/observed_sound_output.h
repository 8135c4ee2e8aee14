#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/sound/sound_output.h"

namespace monitoring {

// A sound output that passes everything on to the real one, counts the sounds a device played
// and those none did, and says when one starts (an announcement runs without timer ticks, so
// nothing else would see it begin).
class ObservedSoundOutput final : public platform::SoundOutput {
  public:
    explicit ObservedSoundOutput(platform::SoundOutput& inner) : inner_(inner) {}

    // Called after each sound started (or found no device).
    void SetOnStart(std::function<void()> handler) { on_start_ = std::move(handler); }
    std::uint64_t SoundsPlayed() const { return played_; }
    std::uint64_t SoundFailures() const { return failures_; }
    // Whether the last sound was played by a device; true before the first.
    bool DeviceUp() const { return device_up_; }

    platform::SoundStart Start(const std::string& name) override {
        const platform::SoundStart started = inner_.Start(name);
        device_up_ = started.Heard();
        ++(device_up_ ? played_ : failures_);
        if (on_start_) {
            on_start_();
        }
        return started;
    }
    void Finish() override { inner_.Finish(); }
    void Cut() override { inner_.Cut(); }

  private:
    std::function<void()> on_start_;
    platform::SoundOutput& inner_;
    std::uint64_t played_ = 0;
    std::uint64_t failures_ = 0;
    bool device_up_ = true;
};

}  // namespace monitoring
