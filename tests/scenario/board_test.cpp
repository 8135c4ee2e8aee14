#include <sys/stat.h>

#include "tests/scenario/harness.h"
#include "tests/support/writer_process.h"

namespace scenario {
namespace {

using testing_support::Exists;

class Board : public Harness {
  protected:
    void SetUp() override {
        WriteDemo(10, {0xE00000, 0x00C000});
        Start();
    }
    // Polls come every 200 ms from 0.
    void Board_(Millis at, std::string text) { Drop(at, "vivod.txt", std::move(text)); }
};

TEST_F(Board, TextModeWithinAPollAndBackAfter120Seconds) {
    Board_(5050, "A\r\nB\r\nC\r\n");
    At(5201, [&] {
        EXPECT_TRUE(TextMode());
        EXPECT_FALSE(Exists("vivod.txt"));
        EXPECT_EQ(display->Views().board_text.Caption(), "C\rB\rA\r");
    });
    At(125199, [&] { EXPECT_TRUE(TextMode()); });
    At(125201, [&] {
        EXPECT_TRUE(SlideMode());
        EXPECT_EQ(display->SlideShow().NextIndex(), 0u);  // no slide came in text mode
    });
    At(135199, [&] { EXPECT_EQ(display->SlideShow().NextIndex(), 0u); });
    At(135201,
       [&] { EXPECT_EQ(display->SlideShow().NextIndex(), 1u); });  // one full interval later
    RunUntil(136000);
}

TEST_F(Board, AtSignInSlideModeChangesNothing) {
    Board_(5000, "@\r\nignored\r\n");
    At(5300, [&] {
        EXPECT_TRUE(SlideMode());
        EXPECT_FALSE(Exists("vivod.txt"));
        EXPECT_EQ(display->Timers().slide_turn.Due(),
                  10000);  // the slide countdown runs on undisturbed
    });
    RunUntil(5400);
}

TEST_F(Board, ASecondFileReplacesTheTextWithoutRestartingThe120Seconds) {
    Board_(1050, "first");
    Board_(61050, "second");
    At(61201, [&] {
        EXPECT_TRUE(TextMode());
        EXPECT_EQ(display->Views().board_text.Caption(), "second\r");
    });
    At(121199, [&] { EXPECT_TRUE(TextMode()); });
    At(121201, [&] { EXPECT_TRUE(SlideMode()); });
    RunUntil(121300);
}

// A restart (a kill, the watchdog, a crash) in the middle of a text's 120 s: the last text is
// back as soon as the window is, and leaves when its 120 s from the first text are over.
TEST_F(Board, TheTextComesBackAfterARestartForWhatIsLeftOfItsTime) {
    display.reset();
    display_settings.state_folder = "state";
    Start();
    Board_(5050, "first");
    Board_(30050, "second\r\nlines");
    RunUntil(40000);
    display.reset();  // ended without a word
    Start();
    EXPECT_TRUE(TextMode());
    EXPECT_EQ(display->Views().board_text.Caption(), "lines\rsecond\r");
    At(125199, [&] { EXPECT_TRUE(TextMode()); });
    At(125201, [&] {
        EXPECT_TRUE(SlideMode());
        EXPECT_FALSE(Exists(platform::RecordPathFor("state", "board", "vivod.txt")));
    });
    Board_(130050, "a new text");  // the full 120 s again
    At(250199, [&] { EXPECT_TRUE(TextMode()); });
    At(250201, [&] { EXPECT_TRUE(SlideMode()); });
    RunUntil(250300);

    // Its time run out while the program was down, or "@" taken before: the slides.
    Board_(251050, "late");
    RunUntil(252000);
    display.reset();
    clock.Advance(120000);
    Start();
    EXPECT_TRUE(SlideMode());
    EXPECT_FALSE(Exists(platform::RecordPathFor("state", "board", "vivod.txt")));
}

// Killed after the text was recorded and before its file went: the next start shows the text
// once, for what is left of its 120 s, and the file found again neither blanks it nor starts
// its time afresh.
TEST_F(Board, ATextRecordedButNotYetDeletedIsShownOnce) {
    display.reset();
    display_settings.state_folder = "state";
    Start();
    Board_(5050, "first");
    RunUntil(40000);
    display.reset();
    WriteFile(".vivod.txt.infoscreen-taken", "first");  // the claim, not yet deleted
    Start();
    EXPECT_TRUE(TextMode());
    std::vector<std::string> captions;
    At(40001, [&] { captions.push_back(display->Views().board_text.Caption()); });
    At(40201, [&] {
        EXPECT_FALSE(Exists(".vivod.txt.infoscreen-taken"));
        captions.push_back(display->Views().board_text.Caption());
    });
    At(125199, [&] { EXPECT_TRUE(TextMode()); });
    At(125201, [&] { EXPECT_TRUE(SlideMode()); });
    RunUntil(125300);
    EXPECT_EQ(captions, (std::vector<std::string>{"first\r", "first\r"}));
}

TEST_F(Board, AtSignEndsTextModeAtOnce) {
    Board_(1050, "text");
    Board_(3050, "@");
    At(3201, [&] {
        EXPECT_TRUE(SlideMode());
        EXPECT_EQ(display->Timers().slide_turn.Due(), 13200);  // started afresh
    });
    Board_(4050, "again");
    At(4201, [&] { EXPECT_EQ(display->Timers().text_mode_timeout.Due(), 124200); });  // a new 120 s
    RunUntil(4300);
}

// With nothing in the watched folder the polls rest, and no tick wakes the program for them; a
// file that comes is taken at the very poll tick it would have been taken at, and a file still
// held by its writer is looked at on every tick.
TEST_F(Board, ThePollsRestUntilAFileComesAndKeepTheirTicks) {
    std::unique_ptr<testing_support::WriterProcess> writer;
    At(3000, [&] {
        EXPECT_TRUE(display->Timers().board_poll.Paused());
        EXPECT_TRUE(display->Timers().call_poll.Paused());
    });
    Board_(5050, "text");
    At(5199, [&] { EXPECT_TRUE(SlideMode()); });
    At(5201, [&] { EXPECT_TRUE(TextMode()); });
    At(6000, [&] { writer = std::make_unique<testing_support::WriterProcess>("vivod.txt", "x"); });
    At(7000, [&] {
        EXPECT_FALSE(display->Timers().board_poll.Paused());
        EXPECT_EQ(display->Timers().board_poll.Due(), 7000);  // every tick, on the grid
        writer->Close();
    });
    At(7201, [&] { EXPECT_EQ(display->Views().board_text.Caption(), "x\r"); });
    RunUntil(7300);
}

// The turn at 20 s finds slide b still in the making (the worker held till 22 s); text mode
// comes and goes before it is made. The late slide does not cut the next interval short: the
// rotation goes on a full interval after the return, as when nothing waited.
TEST_F(Board, ASlideStillInTheMakingWhenTextModeStartsWaitsAFullIntervalAfterIt) {
    HoldSlideWorker(9000, 22000);
    At(20001, [&] {
        EXPECT_TRUE(display->SlideShow().Waiting());
        EXPECT_EQ(display->SlideShow().NextIndex(), 1u);
    });
    Board_(20050, "text");
    At(20201, [&] { EXPECT_TRUE(TextMode()); });  // the board does not wait for the slide
    Board_(21050, "@");
    At(21201, [&] { EXPECT_TRUE(SlideMode()); });
    At(31199, [&] { EXPECT_EQ(display->SlideShow().NextIndex(), 1u); });
    At(31201, [&] { EXPECT_EQ(display->SlideShow().NextIndex(), 2u); });
    RunUntil(31300);
}

struct Content {
    const char* name;
    std::string file;
    std::string caption;  // "" with slide mode expected: slide mode
    bool text_mode;
};

class BoardContent : public Board, public ::testing::WithParamInterface<Content> {};

TEST_P(BoardContent, ShowsWhatTheLinesSay) {
    const Content& c = GetParam();
    WriteFile("vivod.txt", c.file);
    // An empty file may be a writer's create before its write: it waits until it has stayed
    // empty for the quiet time.
    RunUntil(c.file.empty() ? 250 + platform::kQuietMillis : 250);
    EXPECT_EQ(c.text_mode ? TextMode() : SlideMode(), true);
    EXPECT_EQ(display->Views().board_text.Caption(), c.caption);
    EXPECT_FALSE(Exists("vivod.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoardContent,
    ::testing::Values(Content{"at_sign", "@", "", false},
                      Content{"at_sign_crlf", "@\r\n", "", false},
                      Content{"blank_after", "@ ", "@ \r", true},
                      Content{"blank_before", " @", " @\r", true},
                      Content{"two_at_signs", "@@", "@@\r", true},
                      Content{"bom_at_sign", "\xEF\xBB\xBF@", "\xEF\xBB\xBF@\r", true},
                      Content{"empty_file", "", "", true}, Content{"one_break", "x\n", "x\r", true},
                      Content{"two_breaks", "x\n\n", "\rx\r", true},
                      Content{"lf_cr_is_two", "a\n\rb", "b\r\ra\r", true},
                      Content{"lone_cr", "a\rb", "b\ra\r", true},
                      Content{"zero_byte_ends_text", std::string("a\nb\0c\nd", 7), "b\ra\r", true},
                      Content{"ampersands_stay_in_the_caption", "A&B\nA&&B", "A&&B\rA&B\r", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Board, AFileStillBeingWrittenWaitsForItsWriter) {
    Board_(1000, "old text");
    std::unique_ptr<testing_support::WriterProcess> writer;
    At(2000,
       [&] { writer = std::make_unique<testing_support::WriterProcess>("vivod.txt", "new text"); });
    At(3000, [&] {
        // The labels were emptied, nothing else changed, and the file stays.
        EXPECT_TRUE(Exists("vivod.txt"));
        EXPECT_EQ(display->Views().board_text.Caption(), "");
        EXPECT_TRUE(display->Timers().text_mode_timeout.Enabled());
        writer->Close();
    });
    At(3200, [&] { EXPECT_EQ(display->Views().board_text.Caption(), "new text\r"); });
    RunUntil(3300);
    EXPECT_FALSE(Exists("vivod.txt"));
}

TEST_F(Board, ADirectoryNamedLikeTheBoardFileIsIgnored) {
    ::mkdir("vivod.txt", 0755);
    RunUntil(1000);
    EXPECT_TRUE(SlideMode());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Board, TheTextIsDrawnOverTheFrame) {
    Board_(100, "I");
    At(300, [&] {
        EXPECT_TRUE(testing_support::Near(ScreenAt(300, 600), 0xFFFFEE));  // the frame
        bool ink = false;  // letters in the desktop colour, right of x = 400 and below y = 100
        for (int x = 400; x < 1000 && !ink; ++x) {
            for (int y = 100; y < 378 && !ink; y += 2) {
                ink = ScreenAt(x, y) == toolkit::clBackground;
            }
        }
        EXPECT_TRUE(ink);
    });
    RunUntil(400);
}

TEST_F(Board, HugeAndBinaryFilesKeepTheDisplayRunning) {
    std::string many;
    for (int i = 0; i < 100000; ++i) {
        many += "line " + std::to_string(i) + "\r\n";
    }
    WriteFile("vivod.txt", many);
    RunUntil(300);
    EXPECT_TRUE(TextMode());
    EXPECT_EQ(display->Views().board_text.Caption().substr(0, 12), "line 99999\rl");
    EXPECT_EQ(display->Views().board_text.Height(), 1080 - 210);
    std::string garbage;
    for (int i = 0; i < 256 * 8; ++i) {
        garbage += char(i * 37 % 256);
    }
    WriteFile("vivod.txt", garbage + std::string(1 << 20, 'W'));
    RunUntil(600);
    EXPECT_TRUE(TextMode());
    EXPECT_FALSE(Exists("vivod.txt"));
    EXPECT_TRUE(boxes.empty());
}

// Ten million short lines: sizes past 32 bits in pixels, and far more lines than can be kept.
TEST_F(Board, TenMillionLinesShowTheLastOnTop) {
    std::string many;
    many.reserve(20'000'010);
    for (int i = 0; i < 10'000'000; ++i) {
        many += i % 10 == 0 ? "0\n" : "x\n";
    }
    many += "last\n";
    WriteFile("vivod.txt", many);
    many = {};
    RunUntil(300);
    ASSERT_TRUE(TextMode());
    EXPECT_EQ(display->Views().board_text.Caption().substr(0, 7), "last\rx\r");
    EXPECT_EQ(display->Views().board_text.Height(), 1080 - 210);
    // The text is on screen: some ink of the board colour in the label's first line.
    bool ink = false;
    for (int x = 400; x < 1900 && !ink; x += 2) {
        for (int y = 100; y < 300 && !ink; y += 2) {
            ink = ScreenAt(x, y) == toolkit::clBackground;
        }
    }
    EXPECT_TRUE(ink);
}

}  // namespace
}  // namespace scenario
