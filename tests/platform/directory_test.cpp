/*
 * Checks which names FindMatching returns for a pattern, and how it handles a missing folder and
 * its limit.
 */
#include "platform/directory.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

TEST(FindMatching, CaseInsensitiveWithHiddenFilesAndFolders) {
    TempDir dir;
    for (const char* name : {"a.jpg", "B.JPG", ".hidden.jpg", "c.Jpg", "d.jpeg", "e.png", "jpg"}) {
        WriteFile(std::string("img/") + name, "x");
    }
    ::mkdir("img/folder.jpg", 0755);
    std::vector<std::string> names = platform::FindMatching("img", "*.jpg", 101);
    // Directory order isn't fixed, so the names are sorted by byte value: "." before "B" before
    // "a".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{".hidden.jpg", "B.JPG", "a.jpg", "c.Jpg", "folder.jpg"}));
}

TEST(FindMatching, MissingFolderAndLimit) {
    TempDir dir;
    // The temporary directory is still empty, so "img" doesn't exist: no names, no exception.
    EXPECT_TRUE(platform::FindMatching("img", "*.jpg", 101).empty());
    for (int i = 0; i < 120; ++i) {
        WriteFile("img/" + std::to_string(i) + ".jpg", "x");
    }
    // 120 files match, and the result stops at exactly 101.
    EXPECT_EQ(platform::FindMatching("img", "*.jpg", 101).size(), 101u);
}

}  // namespace
