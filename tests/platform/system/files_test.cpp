#include "platform/system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/open_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/writer_process.h"

namespace {

// The limits as the board, the settings and the pictures give them.
constexpr platform::ReadLimit kBoardFileLimit{64 * platform::kMebibyte, "a board file"};
constexpr platform::ReadLimit kSettingsLimit{1 * platform::kMebibyte, "a settings file"};
constexpr platform::ReadLimit kPictureLimit{256 * platform::kMebibyte, "a picture"};

using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::WriterProcess;

// Paths as a Windows program writes them: "\" separators, UTF-8 or Windows-1251 bytes.
TEST(Files, PathsWrittenInFilesAreOpenedHere) {
    const struct {
        std::string written;
        std::optional<std::string> local;
    } cases[] = {
        {"calls\\call.txt", "calls/call.txt"},
        {"img\\a b.jpg", "img/a b.jpg"},
        {"snd\\\xEE\xEA\xED\xEE.wav", "snd/\u043E\u043A\u043D\u043E.wav"},  // 1251 "окно"
        {"snd\\\u043E\u043A\u043D\u043E.wav", "snd/\u043E\u043A\u043D\u043E.wav"},  // UTF-8
        {"\xC0\xDF\\\xB8", "\u0410\u042F/\u0451"},  // 0xC0 0xDF: no UTF-8, "АЯ" in 1251
        {"snd\\a\x98.wav", std::nullopt},           // 0x98: no character in 1251
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::LocalPath(c.written), c.local) << c.written;
    }
}

TEST(Files, ReadIsRefusedWhileAnotherProcessWrites) {
    TempDir dir;
    WriterProcess writer("board.txt", "first half|second half");
    EXPECT_THROW(platform::ReadSharedFile("board.txt", kBoardFileLimit), platform::FileInUse);
    writer.Close();
    EXPECT_EQ(platform::ReadSharedFile("board.txt", kBoardFileLimit), "first half|second half");
}

TEST(Files, OpenErrorsCarryTheSystemsReason) {
    TempDir dir;
    try {
        platform::ReadSharedFile("missing.txt", kSettingsLimit);
        FAIL();
    } catch (const platform::SystemError& error) {
        // The report shows the system's text alone; the call and its errno go with it.
        EXPECT_EQ(std::string(error.what()), "No such file or directory");
        EXPECT_EQ(error.Call(), "open");
        EXPECT_EQ(error.ErrorNumber(), ENOENT);
    }
}

// Whatever the path names, the read returns or fails at once, and never takes more than the
// cap: nothing in the folder can block the display or make it grow without bound.
struct Hostile {
    const char* name;
    void (*make)(const char* path);
    const char* error;  // a part of the error text
};

class HostileFile : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileFile, IsRefusedAtOnce) {
    TempDir dir;
    GetParam().make("Settings.ini");
    try {
        platform::ReadSharedFile("Settings.ini", kSettingsLimit);
        FAIL() << "read";
    } catch (const platform::FileError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().error), std::string::npos)
            << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HostileFile,
    ::testing::Values(Hostile{"fifo", [](const char* path) { ::mkfifo(path, 0644); },
                              "It is a FIFO (named pipe), not a regular file"},
                      Hostile{"device", [](const char* path) { ::symlink("/dev/zero", path); },
                              "is a character device, not a regular file"},
                      Hostile{"folder", [](const char* path) { ::mkdir(path, 0755); },
                              "is a folder, not a regular file"},
                      Hostile{"sparse",
                              [](const char* path) {
                                  WriteFile(path, "");
                                  ::truncate(path, off_t(kSettingsLimit.max_bytes) + 1);
                              },
                              "is larger than the 1 MiB allowed for a settings file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Files, AFileAtTheCapIsRead) {
    TempDir dir;
    WriteFile("Settings.ini", std::string(kSettingsLimit.max_bytes, 'x'));
    EXPECT_EQ(platform::ReadSharedFile("Settings.ini", kSettingsLimit).size(),
              kSettingsLimit.max_bytes);
}

TEST(Files, AReadIsAbandonedBetweenSteps) {
    TempDir dir;
    const std::string content(3 * platform::kReadStep + 5, 'x');
    WriteFile("big.jpg", content);
    std::atomic<bool> cancel{false};
    std::vector<std::uint8_t> bytes;
    platform::OpenFile("big.jpg", kPictureLimit, platform::WriterCheck::Lease)
        .ReadAll(bytes, &cancel);
    EXPECT_EQ(bytes.size(), content.size());
    cancel = true;
    platform::OpenFile file("big.jpg", kPictureLimit, platform::WriterCheck::Lease);
    EXPECT_THROW(file.ReadAll(bytes, &cancel), platform::ReadAbandoned);
}

}  // namespace
