#include "platform/sound/sdl_sound_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/sound/alsa.h"
#include "platform/system/files.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// A sound entry that names no playable file plays the chime (0.8 s) at once, and is logged once: a
// FIFO, a device or a huge file is never handed to the decoder, so the call can neither hang nor
// swallow memory.
TEST(SdlSoundOutput, OddSoundFilesPlayTheChimeAtOnce) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempDir dir;
    ASSERT_EQ(::mkfifo("fifo.wav", 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", "zero.wav"), 0);
    WriteFile("huge.wav", "");
    ASSERT_EQ(::truncate("huge.wav", off_t(platform::kSoundLimit.max_bytes) + 1), 0);
    ::mkdir("folder.wav", 0755);
    ::alarm(30);  // a hang fails the test instead of stalling the run
    platform::SdlSoundOutput sound;
    const char* const names[] = {"fifo.wav", "zero.wav", "huge.wav", "folder.wav", "missing.wav"};
    ::testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        for (const char* name : names) {
            EXPECT_EQ(sound.Start(name).length, 800) << name;
            sound.Finish();
        }
    }
    ::alarm(0);
    // Each is logged once, with its reason, however often a call names it.
    const std::string said = ::testing::internal::GetCapturedStderr();
    for (const char* name : names) {
        const std::string line = std::string("the sound \"") + name + "\" cannot be read (";
        const std::size_t at = said.find(line);
        EXPECT_NE(at, std::string::npos) << name << "\n" << said;
        EXPECT_EQ(said.find(line, at + 1), std::string::npos) << name << "\n" << said;
    }
    EXPECT_NE(said.find("missing.wav\" cannot be read (No such file or directory)"),
              std::string::npos)
        << said;
}

// A small compressed file that would decode to hours: refused by its length before any
// decoding when its header tells it, and when the header says nothing (a FLAC whose total is 0,
// as an encoder writing to a pipe leaves it) by what it decodes to: eleven minutes once decoded,
// an hour as soon as the decoding passes its budget. One line each, and a short one of the same
// kind plays for its length.
TEST(SdlSoundOutput, ASoundLongerThanTenMinutesPlaysTheChime) {
    if (std::system("command -v sox >/dev/null") != 0) {
        GTEST_SKIP() << "sox makes the test's sounds";
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempDir dir;
    ASSERT_EQ(std::system("sox -n -r 8000 -c 1 long.ogg trim 0 660 && "
                          "sox -n -r 8000 -c 1 eleven.flac trim 0 660 && "
                          "sox -n -r 8000 -c 1 hour.flac trim 0 3600 && "
                          "sox -n -r 8000 -c 1 short.ogg synth 1.5 sine 440"),
              0);
    // The FLACs' STREAMINFO total of samples (36 bits from byte 21's low half) set to "unknown".
    for (const char* name : {"eleven.flac", "hour.flac"}) {
        std::string flac = testing_support::ReadFile(name);
        ASSERT_EQ(flac.substr(0, 4), "fLaC");
        flac[21] = char(flac[21] & 0xF0);
        flac.replace(22, 4, 4, '\0');
        WriteFile(name, flac);
    }
    platform::SdlSoundOutput sound;
    const std::pair<const char*, const char*> cases[] = {
        {"long.ogg", "lasts 660 s, longer than the 600 s allowed"},
        {"eleven.flac", "lasts 660 s, longer than the 600 s allowed"},
        {"hour.flac", "decodes to far more than the 600 s allowed"},
    };
    for (const auto& [name, reason] : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(sound.Start(name).length, 800) << name;
        sound.Finish();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("the sound \"") + name + "\" " + reason), std::string::npos)
            << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line\n" << said;
    }
    EXPECT_NEAR(double(sound.Start("short.ogg").length), 1500, 50);
    sound.Finish();
}

// A card that is gone (a wrong AUDIODEV, a TV switched off): nothing is heard, so nothing is
// counted as played; the outage is logged once, with the device and SDL's reason, and the next
// sound tries the device again.
TEST(SdlSoundOutput, ADeviceThatDoesNotOpenIsSaidOnceAndTriedAgain) {
    TempDir dir;
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::setenv("AUDIODEV", "hw:CARD=NoSuchCard", 1);
    platform::SdlSoundOutput sound;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(sound.Start("missing.wav").Heard());
    EXPECT_FALSE(sound.Start("missing.wav").Heard());
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no sound device opens (AUDIODEV=hw:CARD=NoSuchCard)"), std::string::npos)
        << said;
    EXPECT_EQ(said.find("no sound device"), said.rfind("no sound device")) << said;
    // ALSA's own messages on the way are part of that one line, not lines of their own.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;

    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("AUDIODEV");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sound.Start("missing.wav").length, 800);
    sound.Finish();
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the sound device plays again"), std::string::npos) << said;
}

// A machine without any sound card (a PC whose sound is off in its firmware, a container):
// one line says so, not ALSA's screenful of configuration errors.
TEST(SdlSoundOutput, WithoutASoundCardOneLineSaysSo) {
    if (!platform::NoSoundCard()) {
        GTEST_SKIP() << "this machine has a sound card";
    }
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::unsetenv("AUDIODEV");
    platform::SdlSoundOutput sound;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(sound.Start("missing.wav").Heard());
    EXPECT_FALSE(sound.Start("missing.wav").Heard());
    const std::string said = ::testing::internal::GetCapturedStderr();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(said,
              "infoscreen: no sound device opens (the default device): no sound card is there; "
              "calls go on unheard, and each tries the device again\n");
}

}  // namespace
