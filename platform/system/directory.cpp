#include "platform/system/directory.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/system/files.h"
#include "platform/system/text_encoding.h"

namespace platform {
namespace {

// A letter as NTFS files it: small letters as capitals (ASCII, Latin-1 and Cyrillic).
char32_t Capital(char32_t letter) {
    if ((letter >= U'a' && letter <= U'z') ||
        (letter >= 0xE0 && letter <= 0xFE && letter != 0xF7)) {
        return letter - 0x20;
    }
    if (letter >= 0x430 && letter <= 0x44F) {  // а..я
        return letter - 0x20;
    }
    if (letter >= 0x450 && letter <= 0x45F) {  // ѐ..џ, ё among them
        return letter - 0x50;
    }
    return letter;
}

// What a name sorts by: its letters, read as UTF-8 where that is valid and as Windows-1251
// otherwise, in capitals.
std::u32string SortKey(const std::string& name) {
    std::u32string key = DecodeUtf8(DisplayUtf8(name));
    std::transform(key.begin(), key.end(), key.begin(), Capital);
    return key;
}

}  // namespace

std::vector<std::string> FindMatching(const std::string& folder, std::string_view pattern,
                                      std::size_t max_count) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
    if (!directory) {
        return names;
    }
    const std::string wildcard(pattern);
    for (;;) {
        dirent* entry = ::readdir(directory.get());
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
    // readdir's order is the file system's own (a hash on ext4) that no admin can steer; sites
    // name their slides "01-…", "02-…" for the order a Windows folder lists them in: by name,
    // letters without case, as NTFS does. Names that differ only in case keep their bytes' order.
    std::vector<std::pair<std::u32string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) {
        keyed.emplace_back(SortKey(name), std::move(name));
    }
    std::sort(keyed.begin(), keyed.end());
    names.clear();
    for (auto& [key, name] : keyed) {
        if (names.size() == max_count) {
            break;
        }
        names.push_back(std::move(name));
    }
    return names;
}

bool ListedBefore(const std::string& a, const std::string& b) {
    return std::pair(SortKey(a), std::string_view(a)) < std::pair(SortKey(b), std::string_view(b));
}

}  // namespace platform
