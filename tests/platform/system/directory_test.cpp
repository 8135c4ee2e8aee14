#include "platform/system/directory.h"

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
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{".hidden.jpg", "B.JPG", "a.jpg", "c.Jpg", "folder.jpg"}));
}

TEST(FindMatching, MissingFolderAndLimit) {
    TempDir dir;
    EXPECT_TRUE(platform::FindMatching("img", "*.jpg", 101).empty());
    for (int i = 0; i < 120; ++i) {
        WriteFile("img/" + std::to_string(i) + ".jpg", "x");
    }
    const std::vector<std::string> names = platform::FindMatching("img", "*.jpg", 101);
    ASSERT_EQ(names.size(), 101u);
    // The limit comes after the sorting: the last names by name are the ones left out.
    EXPECT_EQ(names.front(), "0.jpg");
    EXPECT_EQ(std::count(names.begin(), names.end(), "99.jpg"), 0);
}

// Sorted as a Windows folder lists its files, whatever order the file system keeps: letters
// without case (ASCII and Cyrillic, in UTF-8 or in Windows-1251), digits as characters, names
// that differ only in case by their bytes.
TEST(FindMatching, SortedByNameWithoutCase) {
    TempDir dir;
    const std::vector<std::string> sorted = {
        "01-welcome.jpg",
        "02-hours.JPG",
        "10-notice.jpg",
        "2-prices.jpg",
        "A.jpg",
        "a.jpg",
        "b.jpg",
        "C.jpg",
        "\xd0\xb0.jpg" /* а */,
        "\xd0\x91.jpg" /* Б */,
        "\xc2.jpg" /* В in Windows-1251 */,
        "\xd1\x8f.jpg" /* я */,
        "\xff\xfe.jpg" /* юя, not UTF-8 */,
        "\x98.jpg" /* no character in Windows-1251 either: after every letter */,
    };
    // Created backwards and then shuffled by renames, so no file system's order matches.
    for (auto name = sorted.rbegin(); name != sorted.rend(); ++name) {
        WriteFile("img/tmp-" + *name, "x");
    }
    for (const std::string& name : {sorted[4], sorted[0], sorted[9], sorted[2]}) {
        ::rename(("img/tmp-" + name).c_str(), ("img/" + name).c_str());
    }
    for (const std::string& name : sorted) {
        ::rename(("img/tmp-" + name).c_str(), ("img/" + name).c_str());
    }
    EXPECT_EQ(platform::FindMatching("img", "*.jpg", 101), sorted);
}

}  // namespace
