/*
 * Compares file identities at three levels of strictness, first on hand-built values and then on a
 * real file that is opened, renamed and only then read through the handle opened under its old
 * name.
 */
#include "platform/system/open_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

using platform::Devices;
using platform::FileIdentity;
using testing_support::TempDir;
using testing_support::WriteFile;

// The three relations between two looks at a file, from the loosest to the strictest.
TEST(FileIdentity, SameFileSameVersionUntouched) {
    // In order: device, file number, size, write time and status-change time. Each case below
    // alters some of these.
    const FileIdentity base{1, 10, 100, 1000, 5000};
    const struct {
        const char* change;
        FileIdentity other;
        bool same_file, same_version, untouched, same_version_on_any_device;
    } cases[] = {
        {"nothing", base, true, true, true, true},
        {"a rename or chmod (status only)", {1, 10, 100, 1000, 6000}, true, true, false, true},
        {"a write of the same size", {1, 10, 100, 2000, 6000}, true, false, false, false},
        {"a write that set the time back", {1, 10, 200, 1000, 6000}, true, false, false, false},
        {"another file", {1, 11, 100, 1000, 5000}, false, false, false, false},
        {"a share under another device number",
         {2, 10, 100, 1000, 5000},
         false,
         false,
         false,
         true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.other.SameFile(base), c.same_file) << c.change;
        EXPECT_EQ(c.other.SameVersion(base), c.same_version) << c.change;
        EXPECT_EQ(c.other.Untouched(base), c.untouched) << c.change;
        // Ignoring the device lifts only that condition: device 2 against 1 now matches, while
        // file number 11 against 10 still does not.
        EXPECT_EQ(c.other.SameVersion(base, Devices::Ignored), c.same_version_on_any_device)
            << c.change;
    }
}

// The open file's identity is the one the path has, and a rename keeps the version.
TEST(OpenFile, ItsIdentityIsThePathsAndARenameKeepsTheVersion) {
    TempDir dir;
    WriteFile("a.txt", "content");
    platform::OpenFile file("a.txt", {1024, "a text"}, platform::WriterCheck::NoLease);
    FileIdentity looked;
    looked = platform::IdentityOf("a.txt").value();
    EXPECT_TRUE(file.Identity().Untouched(looked));
    ASSERT_EQ(std::rename("a.txt", "b.txt"), 0);
    // Looked up again because a rename may move the status-change time, which is why the next
    // check asks for SameVersion and not Untouched.
    looked = platform::IdentityOf("b.txt").value();
    EXPECT_TRUE(file.Identity().SameVersion(looked));
    EXPECT_TRUE(file.IsSameFileAs("b.txt"));
    // The old name is gone by now, and that must give false, not an exception.
    EXPECT_FALSE(file.IsSameFileAs("a.txt"));
    EXPECT_EQ(file.ReadAll(), "content");
    EXPECT_TRUE(file.StillUndisturbed());
}

}  // namespace
