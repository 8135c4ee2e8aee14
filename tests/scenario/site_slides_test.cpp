// Slides changed by the site while the display runs: slides that follow their folder (the
// kiosk's setting), and slides still being written where no lease sees their writer.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/system/network_file_system.h"
#include "tests/scenario/harness.h"

namespace scenario {
namespace {

using testing_support::Near;
using testing_support::SolidJpeg;

constexpr pixels::Color kRed = 0xE00000, kGreen = 0x00C000, kBlue = 0x0000E0;
constexpr pixels::Color kBackground = 0x336699;

// A picture whose every row differs, so that a file cut anywhere is short of rows.
std::string StripedJpeg(pixels::Color color) {
    return testing_support::MakeJpeg(64, 360, [color](int, int y) {
        return y % 2 == 0 ? color : pixels::Color(color | 0x101010);
    });
}

void AppendFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::app) << content;
}

// Every file of this test counts as on a FUSE file system: no lease sees a writer.
class PretendedNetwork {
  public:
    explicit PretendedNetwork(const char* kind) { platform::PretendNetworkFileSystem(kind); }
    ~PretendedNetwork() { platform::PretendNetworkFileSystem(std::nullopt); }
};

class SiteSlides : public Harness {
  protected:
    // The colours at the top and the bottom of the slide view: a half picture differs.
    std::pair<pixels::Color, pixels::Color> Shown() {
        const toolkit::Image& view = display->Views().slide;
        return {ScreenAt(view.Left() + view.Width() / 2, view.Top() + 2),
                ScreenAt(view.Left() + view.Width() / 2, view.Top() + view.Height() - 3)};
    }
    bool Shows(pixels::Color color) {
        const auto [top, bottom] = Shown();
        return Near(top, color) && Near(bottom, color);
    }
    void Follow() { display_settings.slides_follow_folder = true; }
    std::string Named(std::size_t index) { return display->SlideShow().Paths().at(index); }
    std::uint64_t Skipped(slides::SkipCause cause) {
        return display->SlideShow().SkippedCounts()[std::size_t(cause)];
    }
};

// Following the folder, a slide added, removed or renamed takes its place from its next turn,
// in name order; the rest of the rotation is as ever (the last slide two intervals).
TEST_F(SiteSlides, TheRotationFollowsTheFolder) {
    Follow();
    WriteDemo(10);
    WriteFile("img/a.jpg", SolidJpeg(32, 18, kRed));
    WriteFile("img/c.jpg", SolidJpeg(32, 18, kBlue));
    Start();
    At(12000, [&] { WriteFile("img/b.jpg", SolidJpeg(32, 18, kGreen)); });
    const std::vector<std::pair<Millis, pixels::Color>> expected = {
        {15000, kRed},
        {25000, kGreen},
        {35000, kBlue},
        {45000, kBlue},  // the last one stays for a second interval
        {55000, kRed}};
    for (const auto& due : expected) {
        At(due.first, [&, due] { EXPECT_TRUE(Shows(due.second)) << "at " << due.first; });
    }
    // Removed before its turn: the rotation goes on with the one after it.
    At(56000, [&] { std::filesystem::remove("img/b.jpg"); });
    At(65000, [&] {
        EXPECT_TRUE(Shows(kBlue));
        EXPECT_EQ(display->SlideShow().Paths().size(), 2u);
    });
    // Renamed: the same picture under a name that now sorts first.
    At(66000, [&] { std::filesystem::rename("img/c.jpg", "img/0.jpg"); });
    At(75000, [&] {
        EXPECT_TRUE(Shows(kBlue));  // the turn that starts the count again changes nothing
        EXPECT_EQ(Named(0), "img/0.jpg");
    });
    At(85000, [&] { EXPECT_TRUE(Shows(kBlue)); });  // 0.jpg, first now
    At(95000, [&] { EXPECT_TRUE(Shows(kRed)); });
    RunUntil(96000);
    EXPECT_TRUE(boxes.empty());
}

// Run bare, the slides are listed once: an added one never shows.
TEST_F(SiteSlides, RunBareTheListingIsMadeOnce) {
    WriteDemo(10);
    WriteFile("img/a.jpg", SolidJpeg(32, 18, kRed));
    Start();
    At(12000, [&] { WriteFile("img/b.jpg", SolidJpeg(32, 18, kGreen)); });
    for (Millis when = 15000; when < 60000; when += 10000) {
        At(when, [&, when] { EXPECT_TRUE(Shows(kRed)) << "at " << when; });
    }
    RunUntil(60000);
    EXPECT_EQ(display->SlideShow().Paths().size(), 1u);
}

// Following the folder, what cannot be shown is skipped in the same turn (no box, never a
// broken picture), said once per file and cause, and once again when it shows.
TEST_F(SiteSlides, WhatCannotBeShownIsSkippedAndSaidOnce) {
    Follow();
    WriteDemo(10);
    WriteFile("img/a.jpg", SolidJpeg(32, 18, kRed));
    WriteFile("img/b.jpg", "no picture");
    const std::string striped = StripedJpeg(kBlue);
    WriteFile("img/c.jpg", striped.substr(0, striped.size() / 2));
    std::filesystem::create_directory("img/d.jpg");
    WriteFile("img/e.jpg", "");
    WriteFile("img/f.jpg", SolidJpeg(32, 18, kGreen));
    ::testing::internal::CaptureStderr();
    Start();
    At(15000, [&] { EXPECT_TRUE(Shows(kRed)); });
    At(25000, [&] { EXPECT_TRUE(Shows(kGreen)); });  // b to e skipped at the turn of 20 s
    At(35000, [&] { EXPECT_TRUE(Shows(kGreen)); });  // the turn that starts the count again
    At(45000, [&] { EXPECT_TRUE(Shows(kRed)); });
    At(55000, [&] { EXPECT_TRUE(Shows(kGreen)); });
    At(56000, [&] { WriteFile("img/b.jpg", SolidJpeg(32, 18, kBlue)); });
    At(75000, [&] { EXPECT_TRUE(Shows(kRed)); });
    At(85000, [&] { EXPECT_TRUE(Shows(kBlue)); });  // b is whole now
    RunUntil(86000);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(boxes.empty());
    for (const char* name : {"b", "c", "d", "e"}) {
        const std::string line = "the slide \"img/" + std::string(name) + ".jpg\" is skipped";
        const std::size_t at = said.find(line);
        EXPECT_NE(at, std::string::npos) << name << "\n" << said;
        EXPECT_EQ(said.find(line, at + 1), std::string::npos) << name << " said once\n" << said;
    }
    EXPECT_NE(said.find("\"img/c.jpg\" is skipped until it can be shown: Premature end"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("the slide \"img/b.jpg\" is shown again"), std::string::npos) << said;
    EXPECT_EQ(Skipped(slides::SkipCause::NotJpeg), 4u);  // b twice, e twice
    EXPECT_EQ(Skipped(slides::SkipCause::CutShort), 2u);
    EXPECT_EQ(Skipped(slides::SkipCause::Unreadable), 2u);
}

// Where no lease sees the writer (a FUSE or network folder), a slide rewritten in place just
// before its turn is looked at again kQuietMillis later: settled, it is shown then; still
// changing, it counts as open for writing (run bare: the report, the rotation waits at it;
// following the folder: skipped). Never half a picture on screen.
struct Writer {
    const char* name;
    bool follow;
    bool still_writing;
};
class SlowWriter : public SiteSlides, public ::testing::WithParamInterface<Writer> {};

TEST_P(SlowWriter, AHalfWrittenSlideIsNeverShown) {
    const Writer& c = GetParam();
    PretendedNetwork network("fuse");
    display_settings.slides_follow_folder = c.follow;
    WriteDemo(10);
    WriteFile("img/a.jpg", SolidJpeg(32, 18, kRed));
    WriteFile("img/b.jpg", SolidJpeg(32, 18, kGreen));
    const std::string blue = StripedJpeg(kBlue);
    Start();
    // b's turn; the start waited for its pictures to settle.
    const Millis turn = display->Timers().slide_turn.Due().value_or(0) + 10000;
    // Written in place in pieces, with pauses, across b's turn.
    At(turn - 50, [&] { WriteFile("img/b.jpg", blue.substr(0, blue.size() / 3)); });
    if (c.still_writing) {
        At(turn + 100,
           [&] { AppendFile("img/b.jpg", blue.substr(blue.size() / 3, blue.size() / 3)); });
        At(turn + 300, [&] { AppendFile("img/b.jpg", blue.substr(2 * (blue.size() / 3))); });
    } else {
        At(turn - 10, [&] { AppendFile("img/b.jpg", blue.substr(blue.size() / 3)); });
    }
    for (Millis when = turn - 9900; when < turn + 25000; when += 50) {
        At(when, [&, when] {
            const auto [top, bottom] = Shown();
            EXPECT_TRUE(Near(top, bottom)) << "half a picture at " << when - turn;
        });
    }
    At(turn + 150, [&] { EXPECT_TRUE(Shows(kRed)); });
    if (!c.still_writing) {
        At(turn + 250, [&] { EXPECT_TRUE(Shows(kBlue)); });
    } else if (!c.follow) {
        At(turn + 250, [&] {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find("img/b.jpg\". The file is open for writing"),
                      std::string::npos)
                << boxes[0].text;
            EXPECT_EQ(display->SlideShow().NextIndex(), 1u);
        });
        At(turn + 10250, [&] { EXPECT_TRUE(Shows(kBlue)); });  // its next turn, once it settled
    } else {
        At(turn + 250, [&] { EXPECT_EQ(display->SlideShow().NextIndex(), 0u); });
        At(turn + 15000, [&] { EXPECT_TRUE(Shows(kRed)); });
        At(turn + 25000, [&] { EXPECT_TRUE(Shows(kBlue)); });
    }
    close_boxes_after = 1000;
    RunUntil(turn + 26000);
    if (c.follow) {
        EXPECT_TRUE(boxes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SlowWriter,
                         ::testing::Values(Writer{"bare_done_before_its_turn", false, false},
                                           Writer{"bare_still_writing", false, true},
                                           Writer{"follow_done_before_its_turn", true, false},
                                           Writer{"follow_still_writing", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The background and the frame picture at start on such a folder: each looked at twice,
// kQuietMillis apart, before it is shown.
TEST_F(SiteSlides, TheStartPicturesSettleFirst) {
    PretendedNetwork network("fuse");
    WriteDemo(10, {kRed});
    Start();
    EXPECT_EQ(clock.Now(), 2 * platform::kQuietMillis);
    EXPECT_TRUE(boxes.empty());
    RunUntil(1000);
    EXPECT_TRUE(Near(ScreenAt(5, 5), kBackground));
}

}  // namespace
}  // namespace scenario
