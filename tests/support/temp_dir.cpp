/*
 * Gives a test its own working folder and plain file helpers, so relative paths in the test land
 * inside that folder. The current directory belongs to the whole process, so objects alive
 * together must end in reverse order.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
    previous_ = std::filesystem::current_path();
    // mkdtemp overwrites the X's in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "infoscreen-test-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    // A test may have taken away the folder's write permission, which would stop the removal of
    // its entries.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::path target(path);
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

void ReplaceFile(const std::string& path, const std::string& content) {
    WriteFile(path + ".tmp", content);
    // The rename replaces the target in one step, so a reader never meets half the content.
    std::filesystem::rename(path + ".tmp", path);
}

}  // namespace testing_support
