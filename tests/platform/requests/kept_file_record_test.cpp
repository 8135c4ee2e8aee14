#include "platform/requests/kept_file_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using testing_support::Exists;
using testing_support::TempDir;
using testing_support::WriteFile;

std::size_t RecordsIn(const std::string& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

// A restart finds the request it had taken and its folder kept by its record, as long as
// the path still holds that version; another version is a new request, and its stale record
// goes.
TEST(KeptFileRecord, RecallsTheVersionOnlyWhileThePathHoldsIt) {
    TempDir dir;
    WriteFile("call.txt", "1\n");
    const platform::FileIdentity kept = platform::IdentityOf("call.txt").value();
    platform::KeptFileRecord("state", "call.txt").Record(kept);  // creates its folder
    ASSERT_EQ(RecordsIn("state"), 1u);

    platform::KeptFileRecord after_restart("state", "call.txt");
    const auto recalled = after_restart.Recalled();
    ASSERT_TRUE(recalled);
    EXPECT_TRUE(recalled->SameVersion(kept));

    WriteFile("call.txt", "1\n2\n");  // a new request in its place
    EXPECT_FALSE(after_restart.Recalled());
    EXPECT_EQ(RecordsIn("state"), 0u);
}

TEST(KeptFileRecord, WithoutAFolderNothingIsRecorded) {
    TempDir dir;
    WriteFile("call.txt", "1\n");
    const platform::FileIdentity kept = platform::IdentityOf("call.txt").value();
    platform::KeptFileRecord record("", "call.txt");
    record.Record(kept);
    EXPECT_FALSE(record.Recalled());
    EXPECT_FALSE(Exists("state"));
}

// A record cut short at any byte (a power cut while it was written, on a disk that lost part
// of it) is read as none, and goes.
TEST(KeptFileRecord, ARecordCutShortIsNone) {
    TempDir dir;
    WriteFile("call.txt", "1\n");
    const platform::FileIdentity kept = platform::IdentityOf("call.txt").value();
    platform::KeptFileRecord("state", "call.txt").Record(kept);
    ASSERT_EQ(RecordsIn("state"), 1u);
    const auto record = std::filesystem::directory_iterator("state")->path().string();
    const std::string whole = testing_support::ReadFile(record);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        WriteFile(record, whole.substr(0, length));
        EXPECT_FALSE(platform::KeptFileRecord("state", "call.txt").Recalled()) << length;
    }
    WriteFile(record, whole);
    EXPECT_TRUE(platform::KeptFileRecord("state", "call.txt").Recalled());
    // Damaged anywhere, it is none too.
    for (std::size_t at = 0; at < whole.size(); ++at) {
        std::string damaged = whole;
        damaged[at] ^= 0x04;
        EXPECT_FALSE(platform::KeptFileRecord::Parse(damaged, platform::AbsolutePath("call.txt")))
            << at;
    }
    // A record written by an earlier version, without its head and checksum, is still read.
    WriteFile(record, std::to_string(kept.inode) + " " + std::to_string(kept.size) + " " +
                          std::to_string(kept.modified_ns) + "\n" +
                          platform::AbsolutePath("call.txt") + "\n");
    EXPECT_TRUE(platform::KeptFileRecord("state", "call.txt").Recalled());
}

}  // namespace
