/*
 * Checks how ALSA's error messages reach the log, and in what order playback devices are tried.
 * The message tests install the handler, provoke errors and read the captured stderr; a
 * HeldAlsaMessages object in scope keeps a failed open's message out of the log and gives it
 * through First. The device test needs no sound hardware, as it works on described cards.
 */
#include "platform/sound/alsa.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Counts occurrences, not lines: two on one line give 2.
int LinesWith(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// ALSA's messages come to our log, each kind once however often it comes (an underrun many
// times a second); while devices are tried they are kept for the one line said about it.
TEST(AlsaMessages, EachKindIsSaidOnceAndHeldWhileDevicesAreTried) {
    platform::SendAlsaMessagesToLog();
    snd_pcm_t* pcm = nullptr;
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 50; ++i) {
        ASSERT_LT(snd_pcm_open(&pcm, "no_such_pcm_here", SND_PCM_STREAM_PLAYBACK, 0), 0);
    }
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(LinesWith(said, "infoscreen: ALSA: Unknown PCM no_such_pcm_here"), 1) << said;
    // ALSA's default handler starts its messages with "ALSA lib", so none here shows it no longer
    // writes to stderr.
    EXPECT_EQ(LinesWith(said, "ALSA lib"), 0) << said;

    ::testing::internal::CaptureStderr();
    {
        const platform::HeldAlsaMessages held;
        ASSERT_LT(snd_pcm_open(&pcm, "another_missing_pcm", SND_PCM_STREAM_PLAYBACK, 0), 0);
        EXPECT_EQ(held.First(), "Unknown PCM another_missing_pcm");
    }
    // The capture ends after the held object is gone, so its destruction must log nothing either.
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");
}

// An underrun while devices are tried (the old device's thread, late on a busy machine) is no
// reason a device refuses: it is not held as one.
TEST(AlsaMessages, AnUnderrunIsNoRefusal) {
    platform::SendAlsaMessagesToLog();
    ::testing::internal::CaptureStderr();
    {
        const platform::HeldAlsaMessages held;
        // Called through ALSA's own handler pointer, so no device has to underrun; -EPIPE is the
        // code ALSA gives for one.
        snd_lib_error("pcm.c", 8000, "snd_pcm_recover", -EPIPE, "underrun occurred");
        EXPECT_EQ(held.First(), "");
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(LinesWith(said, "ALSA: underrun occurred"), 1) << said;
}

using platform::AlsaCard;
using Pcm = AlsaCard::Pcm;

TEST(AlsaDevices, AnHdmiPortWithATvComesFirstAndACardWithoutHdmiIsNeverHdmi) {
    struct Case {
        const char* what;
        std::vector<AlsaCard> cards;
        std::vector<std::string> devices;
    };
    // A plughw name takes the PCM's device number, an hdmi name the port's place among its card's
    // HDMI ports, counted from 0: with ports 3, 7 and 8, a TV on 8 gives hdmi DEV=2 but plughw
    // DEV=8.
    const Case cases[] = {
        {"a PC's HD-Audio card without HDMI (a VM's)",
         {{"Intel", {{0, false, false}}}},
         {"plughw:CARD=Intel,DEV=0"}},
        {"a Raspberry Pi 4: two HDMI cards, the TV on the second, and the headphones",
         {{"vc4hdmi0", {{0, true, false}}},
          {"vc4hdmi1", {{0, true, true}}},
          {"Headphones", {{0, false, false}}}},
         {"hdmi:CARD=vc4hdmi1,DEV=0", "plughw:CARD=vc4hdmi1,DEV=0", "plughw:CARD=Headphones,DEV=0",
          "hdmi:CARD=vc4hdmi0,DEV=0", "plughw:CARD=vc4hdmi0,DEV=0"}},
        {"a Pi whose TV says nothing (off): its first HDMI port after other devices",
         {{"vc4hdmi0", {{0, true, false}}}, {"vc4hdmi1", {{0, true, false}}}},
         {"hdmi:CARD=vc4hdmi0,DEV=0", "plughw:CARD=vc4hdmi0,DEV=0", "hdmi:CARD=vc4hdmi1,DEV=0",
          "plughw:CARD=vc4hdmi1,DEV=0"}},
        {"a PC with three HDMI ports, the TV on the third",
         {{"PCH", {{0, false, false}, {3, true, false}, {7, true, false}, {8, true, true}}}},
         {"hdmi:CARD=PCH,DEV=2", "plughw:CARD=PCH,DEV=8", "plughw:CARD=PCH,DEV=0"}},
        {"no card", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::AlsaDevicesToTry(c.cards), c.devices) << c.what;
    }
}

}  // namespace
