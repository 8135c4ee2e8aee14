#include <filesystem>

#include "tests/scenario/harness.h"
#include "tests/support/writer_process.h"

namespace scenario {
namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using Played = std::vector<std::pair<std::string, Millis>>;

class Announcer : public Harness {
  protected:
    void SetUp() override {
        WriteDemo(10, {0xE00000, 0x00C000});
        Start();
    }
    void Call(Millis at, std::string text) { Drop(at, "call.txt", std::move(text)); }
};

TEST_F(Announcer, PlaysTheNumberedSoundsWithASecondAfterEach) {
    Call(500, "1\r\n_2\r\n0\r\n");
    At(1001, [&] { EXPECT_FALSE(Exists("call.txt")); });
    // The run ended at 5.5 s and the next poll comes a full second later.
    At(5501, [&] { EXPECT_EQ(display->Timers().call_poll.Due(), 6500); });
    RunUntil(10000);
    // Polls at 1 s; each sound lasts 0.5 s and is followed by a second of silence.
    EXPECT_EQ(
        sound.played,
        (Played{{"snd/window1.wav", 1000}, {"snd/window2.wav", 2500}, {"snd/gong.wav", 4000}}));
    EXPECT_EQ(sound.finished, (std::vector<Millis>{1500, 3000, 4500}));
}

TEST_F(Announcer, NoOtherTickRunsWhileSoundsPlayAndTheyComeRightAfter) {
    sound.length = 9000;
    Call(500, "1");
    At(2000, [&] { WriteFile("vivod.txt", "during the call"); });
    At(9999, [&] {
        EXPECT_TRUE(Exists("vivod.txt"));  // no poll during the sound and the pause
        EXPECT_EQ(display->SlideShow().NextIndex(), 0u);
    });
    At(11001, [&] {
        EXPECT_FALSE(Exists("vivod.txt"));  // taken at once after the run
        EXPECT_TRUE(TextMode());
    });
    RunUntil(11100);
    ASSERT_EQ(sound.played.size(), 1u);
}

TEST_F(Announcer, LinesThatSelectNoSoundAreSkippedAndTheRunGoesOn) {
    Call(500, "1\r\n\r\n3 \r\n__2\r\n99\r\n-1\r\n2\r\n\r\n");
    RunUntil(10000);
    EXPECT_EQ(sound.played, (Played{{"snd/window1.wav", 1000}, {"snd/window2.wav", 2500}}));
}

TEST_F(Announcer, ARunawayFilePlaysAHundredSoundsAndSaysWhatItSkipped) {
    std::string lines;
    for (int i = 0; i < 103; ++i) {
        lines += "0\r\n";
    }
    Call(500, lines);
    ::testing::internal::CaptureStderr();
    RunUntil(200000);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(sound.played.size(), 100u);
    EXPECT_NE(said.find("played 100 sounds; lines 101 to 103 are skipped"), std::string::npos)
        << said;
}

// The call stays claimed until its last sound, cut down after each to what is left: ended
// during a run (SIGTERM, the display gone, or a kill), the claim holds the sound that was cut
// and those not yet played; ended in a pause, only those not yet played. A new start plays
// them first, says so, and then the newer call.
struct Stop {
    Millis at;
    const char* rest;
    friend std::ostream& operator<<(std::ostream& out, const Stop& stop) {
        return out << "stopped at " << stop.at << " ms";
    }
};
class AnnouncerStopped : public Announcer, public ::testing::WithParamInterface<Stop> {};

TEST_P(AnnouncerStopped, WhatIsLeftOfTheRunIsHeldForTheNextStart) {
    Call(500, "1\r\n2\r\n3\r\n");
    At(1200, [&] {  // the claim holds the whole call while its first sound plays
        EXPECT_TRUE(Exists(".call.txt.infoscreen-taken"));
        EXPECT_FALSE(Exists("call.txt"));
    });
    At(GetParam().at, [&] { app.Terminate(); });
    RunUntil(3000);
    EXPECT_EQ(sound.played, (Played{{"snd/window1.wav", 1000}}));
    // A sound that was cut stops at once; one that ended plays out.
    const bool cut = GetParam().at < 1500;
    EXPECT_EQ(sound.cut, cut ? std::vector<Millis>{GetParam().at} : std::vector<Millis>{});
    EXPECT_EQ(sound.finished, cut ? std::vector<Millis>{} : std::vector<Millis>{1500});

    display.reset();
    WriteFile("call.txt", "0\r\n");  // a newer call waits
    platform::DroppedFile next_start("call.txt", announcer::kCallFileLimit, clock);
    const platform::TakenRequest rest = next_start.TakeAndHold();
    EXPECT_EQ(rest.content, GetParam().rest);
    EXPECT_TRUE(rest.from_earlier_run);
}

// The first sound plays from 1.0 to 1.5 s, its pause to 2.5 s.
INSTANTIATE_TEST_SUITE_P(DuringTheSoundOrItsPause, AnnouncerStopped,
                         ::testing::Values(Stop{1200, "1\r\n2\r\n3\r\n"}, Stop{1500, "2\r\n3\r\n"},
                                           Stop{2000, "2\r\n3\r\n"}));

TEST_F(Announcer, ARestLeftByAnEndedRunPlaysFirstAndIsSaid) {
    display.reset();
    {
        // An earlier run, killed after the first of three sounds.
        platform::DroppedFile earlier("call.txt", announcer::kCallFileLimit, clock);
        WriteFile("call.txt", "1\r\n2\r\n3\r\n");
        ASSERT_TRUE(earlier.TakeAndHold().Taken());
        earlier.CutDownTo("2\r\n3\r\n");
    }
    WriteFile("call.txt", "0\r\n");  // a newer call waits meanwhile
    Start();
    ::testing::internal::CaptureStderr();
    RunUntil(7000);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        sound.played,
        (Played{{"snd/window2.wav", 1000}, {"snd/window3.wav", 2500}, {"snd/gong.wav", 5000}}));
    EXPECT_NE(said.find("the rest of a call taken before the restart: 2 sounds"), std::string::npos)
        << said;
    EXPECT_FALSE(Exists(".call.txt.infoscreen-taken"));
    EXPECT_FALSE(Exists("call.txt"));
}

TEST_F(Announcer, RepeatedNumbersAndHexadecimal) {
    Call(500, "$3\n0x03\n3\n");
    RunUntil(10000);
    ASSERT_EQ(sound.played.size(), 3u);
    for (const auto& [name, at] : sound.played) {
        EXPECT_EQ(name, "snd/window3.wav");
    }
}

// An empty file is taken once it has stayed empty for the quiet time (a writer may create it
// first and write it in a second open): a poll later.
TEST_F(Announcer, AnEmptyFileIsDeletedAndPlaysNothing) {
    Call(500, "");
    RunUntil(3000);
    EXPECT_FALSE(Exists("call.txt"));
    EXPECT_TRUE(sound.played.empty());
}

TEST_F(Announcer, AFileStillBeingWrittenIsLeftUntilItsWriterCloses) {
    std::unique_ptr<testing_support::WriterProcess> writer;
    At(500,
       [&] { writer = std::make_unique<testing_support::WriterProcess>("call.txt", "1\n2\n"); });
    At(3500, [&] {
        EXPECT_TRUE(Exists("call.txt"));
        EXPECT_TRUE(sound.played.empty());
        writer->Close();
    });
    RunUntil(8000);
    EXPECT_EQ(sound.played, (Played{{"snd/window1.wav", 4000}, {"snd/window2.wav", 5500}}));
}

class AnnouncerSettings : public Harness {};

TEST_F(AnnouncerSettings, AnEmptyCallFileNameNeverFindsAFile) {
    WriteDemo();
    WriteSettings("short\nInterval=10\nSound0=a.wav\n");
    WriteFile("call.txt", "0");
    Start();
    RunUntil(5000);
    EXPECT_TRUE(display->Settings().call_file_name.empty());
    EXPECT_TRUE(sound.played.empty());
    EXPECT_TRUE(Exists("call.txt"));
}

// The call file's folder replaced while the polls rest: the new folder is watched, and a call
// dropped there is taken at its usual tick.
TEST_F(AnnouncerSettings, AReplacedCallFolderIsWatchedAgain) {
    WriteDemo();
    WriteSettings("CallFile=calls\\call.txt\r\nInterval=10\r\nSound0=a.wav\r\n");
    std::filesystem::create_directory("calls");
    Start();
    At(3500, [&] {
        EXPECT_TRUE(display->Timers().call_poll.Paused());
        std::filesystem::rename("calls", "old-calls");
        std::filesystem::create_directory("calls");
    });
    Drop(6500, "calls/call.txt", "0");
    RunUntil(8000);
    EXPECT_EQ(sound.played, (Played{{"a.wav", 7000}}));
}

// A call file path that names a folder, by a typo or cut at character 59 where a folder's name
// ends, is "no file": nothing is played, the folder and its sounds stay as they are, and the
// journal says it once.
TEST_F(AnnouncerSettings, ACallFilePathThatNamesAFolderLeavesItAlone) {
    const std::string long_folder(50, 'f');  // characters 10 to 59 of line 1: the folder alone
    for (const std::string& line : {std::string("snd"), long_folder + "\\call.txt"}) {
        const std::string folder = line == "snd" ? "snd" : long_folder;
        WriteDemo();
        WriteSettings("CallFile=" + line + "\r\nInterval=10\r\nSound0=snd\\gong.wav\r\n");
        WriteFile(folder + "/gong.wav", "RIFF");
        ::testing::internal::CaptureStderr();
        Start();
        RunUntil(clock.Now() + 5000);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(sound.played.empty()) << line;
        EXPECT_EQ(ReadFile(folder + "/gong.wav"), "RIFF") << line;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            EXPECT_EQ(entry.path().filename().string().find("infoscreen"), std::string::npos)
                << line << ": " << entry.path();
        }
        const std::string told = "is no regular file";
        const std::size_t at = said.find(told);
        EXPECT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(told, at + 1), std::string::npos) << "said once\n" << said;
        display.reset();
        std::filesystem::remove_all(folder);
    }
}

TEST_F(AnnouncerSettings, WindowsPathsAndAFailedSettingsReading) {
    WriteDemo();
    // Line 2 is no number: the call file path was read, the sound table stays empty.
    WriteSettings("CallFile=calls\\call.txt\nInterval=ten\nSound0=a.wav\n");
    WriteFile("calls/call.txt", "0\n1\n");
    At(100, [&] { windows.PressKey(platform::Key::Enter); });
    Start();
    ASSERT_EQ(boxes.size(), 1u);
    RunUntil(3000);
    EXPECT_FALSE(Exists("calls/call.txt"));
    EXPECT_TRUE(sound.played.empty());
}

// Settings.ini as Notepad on a Russian Windows saves it: the names in Windows-1251. The call
// file is found in its Cyrillic folder and the sounds are opened by their UTF-8 names; a name
// with a byte that Windows-1251 leaves undefined plays the chime and is logged once.
TEST_F(AnnouncerSettings, WindowsCyrillicNamesAreOpenedAsUtf8) {
    WriteDemo();
    WriteSettings(
        "CallFile=\xE2\xFB\xE7\xEE\xE2\\call.txt\r\n"                       // вызов\call.txt
        "Interval=10\r\nSound0=\xE7\xE2\xF3\xEA\\\xEE\xEA\xED\xEE.wav\r\n"  // звук\окно.wav
        "Sound1=snd\\\xC3\xEE\xED\xE3\x98.wav\r\n"                          // snd\Гонг + 0x98
        "Sound2=\u0437\u0432\u0443\u043A\\\u043E\u043A\u043D\u043E.wav\r\n");  // the same, in UTF-8
    Start();
    Drop(500, "\u0432\u044B\u0437\u043E\u0432/call.txt", "0\r\n1\r\n1\r\n2\r\n");
    ::testing::internal::CaptureStderr();
    RunUntil(10000);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Exists("\u0432\u044B\u0437\u043E\u0432/call.txt"));
    const std::string window = "\u0437\u0432\u0443\u043A/\u043E\u043A\u043D\u043E.wav";
    EXPECT_EQ(sound.played, (Played{{window, 1000}, {"", 2500}, {"", 4000}, {window, 5500}}));
    const std::string line =
        "the sound name \"snd\\\u0413\u043E\u043D\u0433\uFFFD.wav\" has a byte";
    const std::size_t at = said.find(line);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(line, at + 1), std::string::npos) << "said once\n" << said;
}

}  // namespace
}  // namespace scenario
