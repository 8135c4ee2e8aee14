#include "platform/alsa.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Counts occurrences, not lines: a part that stands twice in one line counts twice.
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
    // "ALSA lib" begins the lines that the library prints itself when no handler is set, so none
    // may appear.
    EXPECT_EQ(LinesWith(said, "ALSA lib"), 0) << said;

    ::testing::internal::CaptureStderr();
    {
        // The block ends the hold before stderr is read, so the check below also shows that
        // nothing is printed when the hold ends.
        const platform::HeldAlsaMessages held;
        // A new name, because a message already said above would be silent even without the hold.
        ASSERT_LT(snd_pcm_open(&pcm, "another_missing_pcm", SND_PCM_STREAM_PLAYBACK, 0), 0);
        EXPECT_EQ(held.First(), "Unknown PCM another_missing_pcm");
    }
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");
}

}  // namespace
