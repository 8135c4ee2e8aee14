#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Names of the entries of a folder that match a wildcard pattern ("*", "?") without regard to
// letter case, sorted as NTFS lists a folder: by name, letters compared without case (names
// read as UTF-8 where valid, else as Windows-1251), ties by the names' bytes. Hidden entries
// and subfolders included, "." and ".." left out. The first max_count names in that order; a
// missing or unreadable folder gives none.
std::vector<std::string> FindMatching(const std::string& folder, std::string_view pattern,
                                      std::size_t max_count);
// True when the name `a` comes before `b` in FindMatching's order.
bool ListedBefore(const std::string& a, const std::string& b);

}  // namespace platform
