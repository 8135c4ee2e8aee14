#include "platform/handled_record.h"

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

// A restart finds the request it had handled (and could not delete) by its record, as long as
// the path still holds that version; another version is a new request, and its stale record
// goes.
TEST(HandledRecord, RecallsTheVersionOnlyWhileThePathHoldsIt) {
    TempDir dir;
    WriteFile("call.txt", "1\n");
    platform::FileIdentity handled;
    ASSERT_TRUE(platform::IdentityOf("call.txt", handled));
    platform::HandledRecord("state", "call.txt").Record(handled);  // creates its folder
    ASSERT_EQ(RecordsIn("state"), 1u);

    platform::HandledRecord after_restart("state", "call.txt");
    const auto recalled = after_restart.Recalled();
    ASSERT_TRUE(recalled);
    EXPECT_TRUE(recalled->SameVersion(handled));

    WriteFile("call.txt", "1\n2\n");  // a new request in its place
    EXPECT_FALSE(after_restart.Recalled());
    EXPECT_EQ(RecordsIn("state"), 0u);
}

TEST(HandledRecord, WithoutAFolderNothingIsRecorded) {
    TempDir dir;
    WriteFile("call.txt", "1\n");
    platform::FileIdentity handled;
    ASSERT_TRUE(platform::IdentityOf("call.txt", handled));
    platform::HandledRecord record("", "call.txt");
    record.Record(handled);
    EXPECT_FALSE(record.Recalled());
    EXPECT_FALSE(Exists("state"));
}

}  // namespace
