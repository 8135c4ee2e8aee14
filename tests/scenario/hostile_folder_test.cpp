// Odd things where the display expects a file: none may hang it, bloat it, make it replay a
// request or lose a newer one.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "tests/scenario/harness.h"

namespace scenario {
namespace {

using testing_support::Exists;

enum class Role { Settings, BoardFile, CallFile, Slide };
enum class Thing { Fifo, DeviceLink, Folder, SparseOverCap };

struct Hostile {
    const char* name;
    Role role;
    Thing thing;
};

std::string PathOf(Role role) {
    switch (role) {
        case Role::Settings:
            return "Settings.ini";
        case Role::BoardFile:
            return "vivod.txt";
        case Role::CallFile:
            return "call.txt";
        case Role::Slide:
            return "img/a.jpg";
    }
    return {};
}

std::size_t CapOf(Role role) {
    switch (role) {
        case Role::Settings:
            return settings::kSettingsLimit.max_bytes;
        case Role::BoardFile:
            return board::kBoardFileLimit.max_bytes;
        case Role::CallFile:
            return announcer::kCallFileLimit.max_bytes;
        case Role::Slide:
            return toolkit::kPictureLimit.max_bytes;
    }
    return 0;
}

void Make(Thing thing, const std::string& path, std::size_t cap) {
    std::filesystem::remove(path);
    switch (thing) {
        case Thing::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            break;
        case Thing::DeviceLink:
            ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
            break;
        case Thing::Folder:
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
            break;
        case Thing::SparseOverCap:
            WriteFile(path, "");
            ASSERT_EQ(::truncate(path.c_str(), off_t(cap) + 1), 0);
            break;
    }
}

class HostileFolder : public Harness, public ::testing::WithParamInterface<Hostile> {
  protected:
    HostileFolder() {
        // Whatever happens, the test ends: a hang is a failure, not a stuck run.
        ::alarm(60);
        close_boxes_after = 100;
    }
    ~HostileFolder() override { ::alarm(0); }
};

TEST_P(HostileFolder, TheDisplayGoesOnAndNothingIsReplayedOrLost) {
    const Hostile& c = GetParam();
    WriteDemo(1, {0xE00000, 0x00C000});
    Make(c.thing, PathOf(c.role), CapOf(c.role));
    Start();
    RunUntil(5000);

    // A normal request after it: taken and shown (a folder at the board file's name leaves no
    // room for a file, and the folder itself is never taken).
    if (!(c.role == Role::BoardFile && c.thing == Thing::Folder)) {
        Drop(5050, "vivod.txt", "after");
        At(5300, [&] {
            EXPECT_TRUE(TextMode());
            EXPECT_EQ(display->Views().board_text.Caption(), "after\r");
        });
    }
    if (!(c.role == Role::CallFile && c.thing == Thing::Folder)) {
        Drop(6050, "call.txt", "1");
    }
    RunUntil(9000);

    switch (c.role) {
        case Role::Settings:
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Не удалось прочитать файл Settings.ini!");
            break;
        case Role::CallFile:
            // Without settings the sound table would be empty: these have settings, so only
            // the normal call plays.
            ASSERT_EQ(sound.played.size(), c.thing == Thing::Folder ? 0u : 1u);
            EXPECT_TRUE(boxes.empty());
            break;
        case Role::BoardFile:
            EXPECT_TRUE(boxes.empty());
            break;
        case Role::Slide: {
            // Reported at its turns (the same report is not stacked), and the rotation waits
            // at it, as at any slide that cannot be loaded.
            ASSERT_FALSE(boxes.empty());
            const std::string expected =
                c.thing == Thing::SparseOverCap
                    ? "It is larger than the 256 MiB allowed for a picture."
                    : "not a regular file.";
            EXPECT_NE(boxes[0].text.find(expected), std::string::npos) << boxes[0].text;
            EXPECT_NE(boxes[0].text.find("/img/a.jpg"), std::string::npos) << boxes[0].text;
            break;
        }
    }
    if (c.role != Role::CallFile && c.role != Role::Settings) {
        ASSERT_EQ(sound.played.size(), 1u) << "the call after it";
    }
    EXPECT_FALSE(Exists(".vivod.txt.infoscreen-taken"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileFolder,
    ::testing::Values(Hostile{"settings_fifo", Role::Settings, Thing::Fifo},
                      Hostile{"settings_device", Role::Settings, Thing::DeviceLink},
                      Hostile{"settings_folder", Role::Settings, Thing::Folder},
                      Hostile{"settings_sparse", Role::Settings, Thing::SparseOverCap},
                      Hostile{"board_fifo", Role::BoardFile, Thing::Fifo},
                      Hostile{"board_device", Role::BoardFile, Thing::DeviceLink},
                      Hostile{"board_folder", Role::BoardFile, Thing::Folder},
                      Hostile{"board_sparse", Role::BoardFile, Thing::SparseOverCap},
                      Hostile{"call_fifo", Role::CallFile, Thing::Fifo},
                      Hostile{"call_device", Role::CallFile, Thing::DeviceLink},
                      Hostile{"call_folder", Role::CallFile, Thing::Folder},
                      Hostile{"call_sparse", Role::CallFile, Thing::SparseOverCap},
                      Hostile{"slide_fifo", Role::Slide, Thing::Fifo},
                      Hostile{"slide_device", Role::Slide, Thing::DeviceLink},
                      Hostile{"slide_folder", Role::Slide, Thing::Folder},
                      Hostile{"slide_sparse", Role::Slide, Thing::SparseOverCap}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scenario
