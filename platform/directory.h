#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Names of the entries of a folder that match a wildcard pattern ("*", "?") without regard to
// letter case, in the order the folder returns them: hidden entries and subfolders included,
// "." and ".." left out. At most max_count names; a missing or unreadable folder gives none.
std::vector<std::string> FindMatching(const std::string& folder, std::string_view pattern,
                                      std::size_t max_count);

}  // namespace platform
