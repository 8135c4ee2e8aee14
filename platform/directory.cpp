/*
 * Reads a folder's entries one by one and tests each name against the pattern with fnmatch.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <fnmatch.h>

#include <cstring>
#include <memory>

#include "platform/files.h"

namespace platform {

std::vector<std::string> FindMatching(const std::string& folder, std::string_view pattern,
                                      std::size_t max_count) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(NativePath(folder).c_str()),
                                                  ::closedir);
    if (!directory) {
        return names;
    }
    // fnmatch needs a null-terminated string, which a string_view does not guarantee.
    const std::string wildcard(pattern);
    // Tested before each read, so a max_count of 0 gives an empty list.
    while (names.size() < max_count) {
        dirent* entry = ::readdir(directory.get());
        // Null means the end of the folder or a read error; both return the names found so far.
        if (entry == nullptr) {
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        // FNM_PERIOD is left out on purpose: hidden names match like any other.
        if (::fnmatch(wildcard.c_str(), entry->d_name, FNM_CASEFOLD) == 0) {
            names.emplace_back(entry->d_name);
        }
    }
    return names;
}

}  // namespace platform
