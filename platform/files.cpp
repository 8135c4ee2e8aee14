/*
 * Turns stored paths into ones the system can open, and wraps the POSIX calls behind file checks
 * and error texts. IsFile and ReadSharedFile convert their path with NativePath first.
 * AbsolutePath does not, so backslashes stay in its result.
 */
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/open_file.h"

namespace platform {

FileInUse::FileInUse() : FileError("The file is open for writing by another program") {}

std::string NativePath(std::string_view path) {
    std::string result(path);
    for (char& c : result) {
        if (c == '\\') {
            c = '/';
        }
    }
    return result;
}

std::string AbsolutePath(std::string_view path) {
    std::string native(path);
    if (!native.empty() && native.front() == '/') {
        return native;
    }
    std::vector<char> buffer(4096);
    // ERANGE means the buffer is too short, so it doubles (4096, then 8192); any other failure
    // returns the path still relative.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return native;
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data()) + "/" + native;
}

std::string SystemErrorText(int error_number) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not be in our buffer.
    return ::strerror_r(error_number, buffer, sizeof buffer);
}

bool IsFile(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts; any stat failure gives
    // false.
    return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ReadSharedFile(const std::string& path, ReadLimit limit, WriterCheck check) {
    OpenFile file(NativePath(path), limit, check);
    std::string content = file.ReadAll();
    // Asked only after the last byte is read, so that it covers the whole read; on failure the
    // content is dropped.
    if (!file.StillUndisturbed()) {
        throw FileInUse();
    }
    return content;
}

}  // namespace platform
