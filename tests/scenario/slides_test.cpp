#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "tests/scenario/harness.h"

namespace scenario {
namespace {

using testing_support::Near;
using testing_support::ReplaceFile;
using testing_support::SolidJpeg;

class Slides : public Harness {
  protected:
    // The colour in the middle of the slide view.
    pixels::Color Shown() { return ScreenAt(960, 540); }
    static constexpr pixels::Color kBackground = 0x336699;
};

TEST_F(Slides, RotationTakesNPlusOneTicksInListingOrder) {
    const std::map<std::string, pixels::Color> colours = {
        {"a.jpg", 0xE00000}, {"b.jpg", 0x00C000}, {"c.jpg", 0x0000E0}};
    WriteDemo(10, {0xE00000, 0x00C000, 0x0000E0});
    Start();
    const std::vector<std::string>& paths = display->SlideShow().Paths();
    ASSERT_EQ(paths.size(), 3u);
    std::vector<pixels::Color> order;
    for (const std::string& path : paths) {
        ASSERT_TRUE(path.starts_with("img/")) << path;
        order.push_back(colours.at(path.substr(4)));
    }
    std::vector<pixels::Color> expected = {kBackground, order[0], order[1], order[2],
                                           order[2],    order[0], order[1]};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        At(Millis(k) * 10000 + 5000,
           [&, k] { EXPECT_TRUE(Near(Shown(), expected[k])) << "at " << k * 10 + 5 << " s"; });
    }
    RunUntil(70000);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Slides, ASingleSlideIsReadAgainEverySecondTick) {
    WriteDemo(10, {0xE00000});
    Start();
    At(15000, [&] { WriteFile("img/a.jpg", SolidJpeg(32, 18, 0x00C000)); });
    At(25000, [&] { EXPECT_TRUE(Near(Shown(), 0xE00000)); });  // tick 2 loaded nothing
    At(35000, [&] { EXPECT_TRUE(Near(Shown(), 0x00C000)); });  // tick 3 read the file again
    RunUntil(36000);
}

TEST_F(Slides, NoSlidesLeaveTheBackgroundAndReportNothing) {
    WriteDemo(1);
    Start();
    RunUntil(5500);
    EXPECT_TRUE(display->SlideShow().Paths().empty());
    EXPECT_EQ(display->SlideShow().NextIndex(), 0u);
    EXPECT_TRUE(Near(Shown(), kBackground));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Slides, ABrokenSlideIsReportedAtItsTurnAndTheRotationWaitsThere) {
    WriteDemo(10);
    WriteFile("img/x.jpg", "this is text, not a picture");
    Start();
    At(25000, [&] { windows.PressKey(platform::Key::Enter); });
    ::testing::internal::CaptureStderr();
    RunUntil(45000);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Reported at 10 s; ticks inside the open box add no second box of the same text; after
    // it is closed, the next tick reports again. The box keeps the library's text; the log
    // names the slide.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "JPEG error #53.");
    EXPECT_EQ(said, "infoscreen: the slide \"img/x.jpg\" cannot be shown: JPEG error #53\n");
    EXPECT_EQ(boxes[0].at, 10000);
    EXPECT_EQ(boxes[1].at, 30000);
    EXPECT_EQ(display->SlideShow().NextIndex(), 0u);
}

TEST_F(Slides, OpenErrorsNameTheFullPath) {
    WriteDemo(10);
    ::mkdir("img", 0755);
    ::mkdir("img/folder.jpg", 0755);
    Start();
    RunUntil(10500);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot open file \"" + dir.path() +
                                 "/img/folder.jpg\". It is a folder, not a regular file.");
}

TEST_F(Slides, AnEmptyFileLoadsAndFailsOnceWhenDrawn) {
    WriteDemo(10, {0xE00000});
    WriteFile("img/a.jpg", "");
    Start();
    RunUntil(35000);
    ASSERT_EQ(boxes.size(), 1u);  // once, at the first drawing, although loaded twice
    EXPECT_EQ(boxes[0].text, "JPEG error #42.");
    EXPECT_EQ(boxes[0].at, 10000);
}

TEST_F(Slides, LongNamesAreKeptWhole) {
    WriteDemo(10);
    const std::string long_name(150, 'n');
    WriteFile("img/" + long_name + ".jpg", SolidJpeg(8, 8, 0x00C000));
    Start();
    At(15000, [&] { EXPECT_TRUE(Near(Shown(), 0x00C000)); });
    RunUntil(16000);
    EXPECT_TRUE(boxes.empty());  // the whole path was kept
}

TEST_F(Slides, AtMost101AreListed) {
    WriteDemo(10);
    for (int i = 0; i < 105; ++i) {
        WriteFile("img/" + std::to_string(i) + ".JPG", "");
    }
    Start();
    EXPECT_EQ(display->SlideShow().Paths().size(), 101u);
}

// A "\\" in a name that the folder lists is part of the name, not a separator.
TEST_F(Slides, ANameWithABackslashLoads) {
    WriteDemo(1);
    WriteFile("img/we\\ird.jpg", SolidJpeg(8, 8, 0x00C000));
    Start();
    RunUntil(1100);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_TRUE(Near(Shown(), 0x00C000));
}

// A one-slide show opens its file at every turn, but an unchanged file keeps its pixels.
TEST_F(Slides, AOneSlideShowDecodesItsPictureOnce) {
    WriteDemo(1, {0xE00000});
    Start();
    RunUntil(1100);
    ASSERT_TRUE(Near(Shown(), 0xE00000));
    const toolkit::Picture* first = display->Views().slide.CurrentPicture();
    RunUntil(5100);  // turns at 1, 3 and 5 s (the last slide stays two intervals)
    EXPECT_EQ(display->Views().slide.CurrentPicture(), first);
    EXPECT_TRUE(boxes.empty());
    std::remove("img/a.jpg");
    close_boxes_after = 100;
    RunUntil(7200);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].at, 7000);
    EXPECT_NE(boxes[0].text.find("Cannot open file"), std::string::npos);
}

// Slides shown before, unchanged, come from the cache: after the first round nothing is
// decoded, however many rounds follow.
TEST_F(Slides, AnUnchangedRotationIsDecodedOnce) {
    WriteDemo(1, {0xE00000, 0x00C000, 0x0000E0});
    Start();
    auto decodes = [&] {
        monitoring::HealthFigures figures;
        display->FillHealthFigures(figures);
        return figures.slide_decodes;
    };
    RunUntil(4500);  // turns at 1, 2 and 3 s, the count starts again at 4 s
    EXPECT_EQ(decodes(), 3u);
    // A turn repaints and presents the slide view alone (the panel's offset is 0, 0).
    EXPECT_EQ(windows.Get(display->Window()).last_changed, display->Views().slide.BoundsRect());
    // In listing order; the last slide stays for the tick that starts the count again.
    const std::map<std::string, pixels::Color> colour = {
        {"img/a.jpg", 0xE00000}, {"img/b.jpg", 0x00C000}, {"img/c.jpg", 0x0000E0}};
    const std::vector<std::string>& paths = display->SlideShow().Paths();
    ASSERT_EQ(paths.size(), 3u);
    for (Millis at = 5500; at < 30000; at += 1000) {
        const std::size_t turn = std::size_t(at / 1000) % 4;  // 1 to 3: that slide; 0: the third
        const pixels::Color expected = colour.at(paths[turn == 0 ? 2 : turn - 1]);
        At(at, [&, expected] { EXPECT_TRUE(Near(Shown(), expected)) << "at " << clock.Now(); });
    }
    RunUntil(30000);
    EXPECT_EQ(decodes(), 3u);
    EXPECT_TRUE(boxes.empty());
}

// Status changes that the coarse clock of a file system may not yet show: the change is made
// again (to the same effect) until the file's status change time moved.
void UntilStatusChanged(const std::string& path, const platform::FileIdentity& before,
                        const std::function<void()>& change) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        change();
        const std::optional<platform::FileIdentity> now = platform::IdentityOf(path);
        if (!now || !now->Untouched(before) || std::chrono::steady_clock::now() > deadline) {
            return;
        }
    }
}

struct Change {
    const char* name;
    std::function<void(const std::string& path, const std::string& blue)> make;
    bool shows_blue;  // otherwise: reported at its turn (root reads a file of mode 000)
};

class SlideChanges : public Slides, public ::testing::WithParamInterface<Change> {};

// A kept slide whose file changed in any way is read again at its next turn.
TEST_P(SlideChanges, AChangedFileIsReadAgainAtItsNextTurn) {
    // Red and blue of the same byte size (a JPEG ends at its end marker; zeros may follow).
    std::string red = SolidJpeg(32, 18, 0xE00000), blue = SolidJpeg(32, 18, 0x0000E0);
    const std::size_t size = std::max(red.size(), blue.size());
    red.resize(size, '\0');
    blue.resize(size, '\0');
    WriteDemo(1);
    WriteFile("img/a.jpg", red);
    WriteFile("img/b.jpg", red);
    close_boxes_after = 100;
    Start();
    RunUntil(3500);  // the first listed at 1 s, the second at 2 s: both decoded, the first kept
    ASSERT_TRUE(Near(Shown(), 0xE00000));
    const std::string first = display->SlideShow().Paths().at(0);
    const platform::FileIdentity kept = platform::IdentityOf(first).value();
    UntilStatusChanged(first, kept, [&] { GetParam().make(first, blue); });
    RunUntil(4500);  // the first one's turn at 4 s
    if (GetParam().shows_blue) {
        EXPECT_TRUE(Near(Shown(), 0x0000E0));
        EXPECT_TRUE(boxes.empty());
    } else if (::access(first.c_str(), R_OK) == 0) {
        EXPECT_TRUE(Near(Shown(), 0xE00000));
        EXPECT_TRUE(boxes.empty());
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("Cannot open file"), std::string::npos) << boxes[0].text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SlideChanges,
    ::testing::Values(
        Change{"renamed_over",
               [](const std::string& path, const std::string& blue) { ReplaceFile(path, blue); },
               true},
        Change{"rewritten_in_place_same_size",
               [](const std::string& path, const std::string& blue) { WriteFile(path, blue); },
               true},
        Change{"rewritten_with_the_old_mtime",
               [](const std::string& path, const std::string& blue) {
                   struct stat old {};
                   ::stat(path.c_str(), &old);
                   WriteFile(path, blue);
                   const timespec times[2] = {old.st_atim, old.st_mtim};
                   ::utimensat(AT_FDCWD, path.c_str(), times, 0);
               },
               true},
        Change{"chmod_000",
               [](const std::string& path, const std::string&) { ::chmod(path.c_str(), 0); },
               false},
        Change{"deleted",
               [](const std::string& path, const std::string&) { std::remove(path.c_str()); },
               false}),
    [](const auto& info) { return std::string(info.param.name); });

// A turn whose slide is still in the making (the worker held from 9 s to 25 s, as behind a slow
// share) waits for it without holding anything else up: a call plays meanwhile, the slide
// appears the moment it is made, and the rotation keeps its phase.
TEST_F(Slides, ATurnWaitsForItsSlideWhileCallsGoOn) {
    WriteDemo(10, {0xE00000, 0x00C000});
    Start();
    HoldSlideWorker(9000, 25000);
    At(20001, [&] {
        EXPECT_TRUE(display->SlideShow().Waiting());
        EXPECT_TRUE(Near(Shown(), 0xE00000));  // the first slide stays
    });
    Drop(20500, "call.txt", "1");
    At(24999, [&] { EXPECT_TRUE(display->SlideShow().Waiting()); });
    At(25001, [&] {
        EXPECT_FALSE(display->SlideShow().Waiting());
        EXPECT_EQ(display->SlideShow().NextIndex(), 2u);
        EXPECT_TRUE(Near(Shown(), 0x00C000));
        EXPECT_EQ(display->Timers().slide_turn.Due(), 30000);
    });
    RunUntil(26000);
    EXPECT_EQ(sound.played.size(), 1u);
    EXPECT_TRUE(boxes.empty());
}

// The program ends while a turn waits for a slide that is never made: it ends at once, the
// worker stopped with it.
TEST_F(Slides, AnEndWhileATurnWaitsForItsSlideIsClean) {
    WriteDemo(10, {0xE00000, 0x00C000});
    Start();
    HoldSlideWorker(9000, 1'000'000);
    At(21000, [&] {
        ASSERT_TRUE(display->SlideShow().Waiting());
        app.Terminate();
    });
    RunUntil(30000);
    EXPECT_EQ(clock.Now(), 21000);
    display.reset();  // joins the held worker
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace scenario
