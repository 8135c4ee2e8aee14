#include "platform/sound/sdl_sound_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/sound/alsa.h"
#include "platform/sound/sdl_allocation_budget.h"
#include "platform/system/files.h"
#include "platform/system/log.h"
#include "platform/system/open_file.h"
#include "platform/system/process.h"

namespace platform {
namespace {

constexpr int kChannel = 0;

// The device is opened at CD rate in stereo, in chunks of this many frames (23 ms).
constexpr int kRate = 44100;
constexpr int kChunkFrames = 1024;

// How long to wait at most for the device to play out the end of a sound.
constexpr Uint32 kDrainMillis = 250;

// A sound file's bytes up to this size keep their buffer for the next sound.
constexpr std::size_t kKeptSoundFileBytes = 4 * 1024 * 1024;

// What decoding one sound may take at the most, counted as it decodes. SDL_mixer decodes a
// whole file into memory whatever its header says (a small file of hours of silence would take
// gigabytes and play for hours); it keeps what it decoded so far when an allocation fails, so
// the decoding stops there. A sound of ten minutes takes twice 106 MB at its peak (decoded
// pieces, then the whole); this leaves room for decoders' own buffers and for sources at
// other rates.
constexpr std::int64_t kDecodingBudget = 300 * 1024 * 1024;

// The chime: a bell of two tones, each falling away, stereo at CD rate, in 16-bit samples.
constexpr int kChimeRate = 44100;
constexpr double kChimeSeconds = 0.8;
constexpr double kFirstToneHz = 880.0;
constexpr double kSecondToneHz = 660.0;
constexpr double kSecondToneAt = 0.3;    // seconds
constexpr double kDecayPerSecond = 6.0;  // e-folds of loudness a second
constexpr double kAttackSeconds = 0.005;
constexpr double kChimePeak = 9000.0;  // of 32767: well below clipping

// What the chime's sample `frame` holds.
std::int16_t ChimeSample(int frame) {
    const double t = double(frame) / kChimeRate;
    const bool first = t < kSecondToneAt;
    const double tone = first ? kFirstToneHz : kSecondToneHz;
    const double since = t - (first ? 0.0 : kSecondToneAt);
    const double envelope =
        std::exp(-since * kDecayPerSecond) * std::min(1.0, since / kAttackSeconds);
    return std::int16_t(kChimePeak * envelope * std::sin(2 * M_PI * tone * t));
}

std::string TooLong(const std::string& name, double seconds) {
    return "the sound \"" + name + "\" lasts " + std::to_string(std::lround(seconds)) +
           " s, longer than the " + std::to_string(std::lround(kMaxSoundSeconds)) +
           " s allowed; the chime plays";
}

// Decodes the whole sound within the budget: none when it does not decode (SDL's error says
// why) or when the budget ran out (over_budget).
Mix_Chunk* DecodeBounded(const std::vector<std::uint8_t>& bytes, bool& over_budget) {
    Mix_Chunk* chunk = nullptr;
    {
        SdlAllocationBudget budget(kDecodingBudget);
        chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
        over_budget = budget.Exceeded();
    }
    if (over_budget && chunk != nullptr) {
        Mix_FreeChunk(chunk);  // what was decoded before the budget ran out: a part only
        chunk = nullptr;
    }
    return chunk;
}

}  // namespace

SdlSoundOutput::SdlSoundOutput() : site_device_(!EnvironmentText("AUDIODEV").empty()) {
    SendAlsaMessagesToLog();
}

SdlSoundOutput::~SdlSoundOutput() {
    CloseDevice();
}

bool SdlSoundOutput::OpenDevice() {
    if (open_) {
        // SDL marks a device that went away (a screen switched off) as stopped: open the
        // default device anew, which may be the same screen once it is back.
        if (device_ == 0 || SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) {
            return true;
        }
        CloseDevice();
    }
    if (!OpenMixer()) {
        return false;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&frequency_, &format, &channels_);
    bytes_per_sample_ = SDL_AUDIO_BITSIZE(format) / 8;
    Mix_AllocateChannels(1);
    open_ = true;
    device_ = FindOpenDevice();
    return true;
}

bool SdlSoundOutput::OpenMixer() {
    // What ALSA says while devices are tried is part of the one line logged when none plays.
    const HeldAlsaMessages held;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_MP3);
    if (!site_device_) {
        // The default first, every time: the device chosen last may be the one that went.
        unsetenv("AUDIODEV");
        chosen_device_.clear();
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kChunkFrames) == 0) {
        return true;
    }
    std::string refusal = SDL_GetError();
    if (!held.First().empty()) {
        refusal += " (ALSA: " + held.First() + ")";
    }
    // A device the site named, or a sound server's default, is the one to use. ALSA's default
    // may refuse ordinary samples where another device of the card converts them (the HDMI
    // of a Raspberry Pi takes IEC958 subframes only).
    const char* driver = SDL_GetCurrentAudioDriver();
    if (site_device_ || driver == nullptr || std::strcmp(driver, "alsa") != 0) {
        return Refused(refusal);
    }
    if (NoSoundCard()) {
        return Refused("no sound card is there");
    }
    for (const std::string& device : AlsaDevicesToTry(AlsaCards())) {
        // SDL's ALSA output opens the device that AUDIODEV names.
        setenv("AUDIODEV", device.c_str(), 1);
        if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kChunkFrames) == 0) {
            chosen_device_ = device;
            if (device != told_device_) {
                told_device_ = device;
                LogLine("ALSA's default sound device refuses the sound (" + refusal +
                        "): it plays on " + device);
            }
            return true;
        }
    }
    unsetenv("AUDIODEV");
    return Refused(refusal + "; no other device of the sound cards plays either");
}

bool SdlSoundOutput::Refused(const std::string& reason) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetError("%s", reason.c_str());
    return false;
}

// SDL_mixer does not tell which device it opened. It is the one device of ours that plays;
// ids from 2 on are those of SDL_OpenAudioDevice. 0 when it cannot be told.
unsigned SdlSoundOutput::FindOpenDevice() {
    for (SDL_AudioDeviceID id = 2; id < 64; ++id) {
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) {
            return id;
        }
    }
    return 0;
}

void SdlSoundOutput::CloseDevice() {
    if (!open_) {
        return;
    }
    Mix_HaltChannel(kChannel);
    if (playing_ != nullptr) {
        Mix_FreeChunk(playing_);
        playing_ = nullptr;
    }
    chime_pcm_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
    device_ = 0;
}

// A short two-tone bell made in the device's own format, so no file is needed.
Mix_Chunk* SdlSoundOutput::LoadChime() {
    SDL_AudioCVT convert;
    const int frames = int(kChimeRate * kChimeSeconds);
    std::vector<std::int16_t> stereo(std::size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        stereo[std::size_t(i) * 2] = stereo[std::size_t(i) * 2 + 1] = ChimeSample(i);
    }
    Uint16 format = 0;
    int frequency = 0, channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    if (SDL_BuildAudioCVT(&convert, AUDIO_S16SYS, 2, kChimeRate, format, Uint8(channels),
                          frequency) < 0) {
        return nullptr;
    }
    const int bytes = int(stereo.size() * sizeof(std::int16_t));
    chime_pcm_.assign(std::size_t(bytes) * std::size_t(convert.len_mult), 0);
    std::memcpy(chime_pcm_.data(), stereo.data(), std::size_t(bytes));
    convert.buf = chime_pcm_.data();
    convert.len = bytes;
    if (convert.needed && SDL_ConvertAudio(&convert) != 0) {
        return nullptr;
    }
    const int length = convert.needed ? convert.len_cvt : bytes;
    return Mix_QuickLoad_RAW(chime_pcm_.data(), Uint32(length));
}

// SDL_mixer gets the bytes of the checked file, never the path: a path could name a FIFO,
// where its open would wait for ever, or a device that never ends.
Mix_Chunk* SdlSoundOutput::LoadFile(const std::string& name) {
    std::vector<std::uint8_t>& bytes = file_bytes_;
    try {
        OpenFile file(name, kSoundLimit, WriterCheck::NoLease);
        file.ReadAll(bytes);
        if (!file.StillUndisturbed()) {
            LogLine("the sound \"" + name + "\" changed while it was read; the chime plays");
            return nullptr;
        }
    } catch (const FileError& error) {
        if (unreadable_told_.insert(name).second) {
            LogLine("the sound \"" + name + "\" cannot be read (" + error.what() +
                    "); the chime plays in its place until it can");
        }
        return nullptr;
    }
    unreadable_told_.erase(name);
    // A chunk holds the whole sound decoded: a small compressed file of hours of silence
    // would take gigabytes and hold the display up while it decodes. Its length is read first.
    const double seconds = DurationOf(bytes);
    if (seconds > kMaxSoundSeconds) {
        LogLine(TooLong(name, seconds));
        return nullptr;
    }
    bool over_budget = false;
    Mix_Chunk* chunk = DecodeBounded(bytes, over_budget);
    // The chunk holds decoded samples of its own; a large file's bytes are not kept.
    if (bytes.capacity() > kKeptSoundFileBytes) {
        std::vector<std::uint8_t>().swap(bytes);
    }
    if (over_budget) {
        LogLine("the sound \"" + name + "\" decodes to far more than the " +
                std::to_string(std::lround(kMaxSoundSeconds)) + " s allowed; the chime plays");
        return nullptr;
    }
    if (chunk == nullptr) {
        LogLine("the sound \"" + name + "\" cannot be decoded (" + SDL_GetError() +
                "); the chime plays");
        return nullptr;
    }
    // A header may understate the length (or give none): what was decoded counts.
    const double decoded = SecondsOf(*chunk);
    if (decoded > kMaxSoundSeconds) {
        Mix_FreeChunk(chunk);
        LogLine(TooLong(name, decoded));
        return nullptr;
    }
    return chunk;
}

double SdlSoundOutput::DurationOf(const std::vector<std::uint8_t>& bytes) {
    // Opened as music, the decoders read the length from the headers without decoding.
    Mix_Music* music = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (music == nullptr) {
        return -1;
    }
    const double seconds = Mix_MusicDuration(music);
    Mix_FreeMusic(music);
    return seconds;
}

SoundStart SdlSoundOutput::Start(const std::string& name) {
    Finish();
    if (!OpenDevice()) {
        return Unheard("no sound device opens");
    }
    Mix_Chunk* chunk = name.empty() ? nullptr : LoadFile(name);
    if (chunk == nullptr) {
        chunk = LoadChime();
        if (chunk == nullptr) {
            return Unheard("the chime cannot be made for the sound device");
        }
    }
    playing_ = chunk;
    if (Mix_PlayChannel(kChannel, chunk, 0) < 0) {
        const SoundStart unheard = Unheard("the sound device refuses to play");
        Finish();
        return unheard;
    }
    if (told_unheard_) {
        told_unheard_ = false;
        LogLine("the sound device plays again");
    }
    return {SoundStart::Outcome::Playing, Millis(std::lround(SecondsOf(*chunk) * 1000.0))};
}

double SdlSoundOutput::SecondsOf(const Mix_Chunk& chunk) const {
    const double bytes_per_second = double(frequency_) * channels_ * bytes_per_sample_;
    return bytes_per_second > 0 ? chunk.alen / bytes_per_second : 0;
}

SoundStart SdlSoundOutput::Unheard(const std::string& what) {
    if (!told_unheard_) {
        told_unheard_ = true;
        LogLine(what + " (" + DeviceName() + "): " + SDL_GetError() +
                "; calls go on unheard, and each tries the device again");
    }
    return {};
}

std::string SdlSoundOutput::DeviceName() const {
    if (site_device_) {
        return "AUDIODEV=" + EnvironmentText("AUDIODEV");
    }
    if (!chosen_device_.empty()) {
        return chosen_device_ + ", chosen as ALSA's default refused the sound";
    }
    return "the default device";
}

void SdlSoundOutput::Finish() {
    if (playing_ == nullptr) {
        return;
    }
    Uint32 start = SDL_GetTicks();
    while (Mix_Playing(kChannel) && SDL_GetTicks() - start < kDrainMillis) {
        SDL_Delay(2);
    }
    Cut();
}

void SdlSoundOutput::Cut() {
    if (playing_ == nullptr) {
        return;
    }
    Mix_HaltChannel(kChannel);
    Mix_FreeChunk(playing_);  // leaves the chime's buffer, which is ours, alone
    playing_ = nullptr;
}

}  // namespace platform
