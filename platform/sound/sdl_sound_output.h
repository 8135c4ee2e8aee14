#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/sound/sound_output.h"
#include "platform/system/files.h"

struct Mix_Chunk;

namespace platform {

// The largest sound file read: a larger one plays the chime.
inline constexpr ReadLimit kSoundLimit{64 * kMebibyte, "a sound file"};

// The longest sound played; a longer one plays the chime. Ten minutes is far beyond any
// announcement, and decodes to about 100 MB at 44.1 kHz stereo. It is checked by the headers
// before decoding, and by what was decoded after (a header may lie or say nothing); the
// decoding itself stops once it has taken 300 MB.
inline constexpr double kMaxSoundSeconds = 600;

// Plays WAV, OGG, FLAC and MP3 files through SDL2_mixer, one at a time.
class SdlSoundOutput final : public SoundOutput {
  public:
    SdlSoundOutput();
    ~SdlSoundOutput() override;
    SdlSoundOutput(const SdlSoundOutput&) = delete;
    SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

    SoundStart Start(const std::string& name) override;
    void Finish() override;
    void Cut() override;

  private:
    bool OpenDevice();
    // Opens SDL's sound output on the default device (or AUDIODEV), or where ALSA's default
    // refuses, on a device of the sound cards that plays. False with SDL's error saying why.
    bool OpenMixer();
    bool Refused(const std::string& reason);
    // A sound that no device plays: logged once for each outage, with the device and SDL's
    // reason, so a dead card leaves a trace without filling the journal at every call.
    SoundStart Unheard(const std::string& what);
    // The device in use as a log line names it: the site's AUDIODEV, the one chosen where
    // ALSA's default refused, or the default.
    std::string DeviceName() const;
    void CloseDevice();
    Mix_Chunk* LoadChime();
    Mix_Chunk* LoadFile(const std::string& name);
    // The length of the sound in these bytes in seconds, from its headers; below 0 when
    // unknown.
    static double DurationOf(const std::vector<std::uint8_t>& bytes);
    // The length of decoded samples in the device's format, in seconds.
    double SecondsOf(const Mix_Chunk& chunk) const;

    static unsigned FindOpenDevice();

    // AUDIODEV was set by the site: that device only.
    bool site_device_ = false;
    std::string told_device_;    // the device logged as playing instead of ALSA's default
    std::string chosen_device_;  // the device that plays instead of ALSA's default, if any
    bool open_ = false;
    unsigned device_ = 0;
    int frequency_ = 0;
    int channels_ = 0;
    int bytes_per_sample_ = 0;
    std::vector<unsigned char> chime_pcm_;
    std::vector<std::uint8_t> file_bytes_;
    Mix_Chunk* playing_ = nullptr;
    bool told_unheard_ = false;
    // Sounds already logged as unreadable: each is logged once until it can be read again.
    std::set<std::string> unreadable_told_;
};

}  // namespace platform
