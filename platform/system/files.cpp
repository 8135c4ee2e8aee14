/*
 * Turns written paths into local ones, and writes, replaces, renames, removes and reads files
 * through system calls. The writing helpers in the unnamed namespace return 0, an errno value or
 * kNoRegularFile, and the public functions pass that to ThrowIfFailed, which makes an exception of
 * it. A replacement goes through Replace, which has WriteNew write a temporary and then renames it
 * over the target. With Durability::PowerCut the content is synced before that rename and the
 * folder after it.
 */
#include "platform/system/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/system/open_file.h"
#include "platform/system/text_encoding.h"

namespace platform {

SystemError::SystemError(std::string_view call, int error_number)
    : FileError(SystemErrorText(error_number)), call_(call), error_number_(error_number) {}

SystemError SystemError::FromSyscall(std::string_view call, int error_number) {
    return SystemError(call, error_number);
}

FileInUse::FileInUse() : FileError("The file is open for writing by another program") {}

NoReplaceUnsupported::NoReplaceUnsupported()
    : FileError("The file system cannot rename without replacing") {}

std::optional<std::string> LocalPath(std::string_view written) {
    std::optional<std::string> result = StrictUtf8(written);
    if (result) {
        // "\" is one byte in both encodings and in no multi-byte UTF-8 sequence.
        std::replace(result->begin(), result->end(), '\\', '/');
    }
    return result;
}

// Only puts the working directory in front: "..", "." and symbolic links stay as written, so two
// spellings of one file give two results. When the working directory cannot be read, the path
// comes back unchanged.
std::string AbsolutePath(std::string_view path) {
    std::string native(path);
    if (!native.empty() && native.front() == '/') {
        return native;
    }
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // ERANGE says that the buffer is too small; it is doubled, from 4096 to 8192 and on, until
        // the name fits.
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

// The same folder, kind and absolute path give the same name each time, so a record is found again
// without an index. A relative path depends on the working directory at the call.
std::string RecordPathFor(const std::string& folder, std::string_view kind,
                          const std::string& path) {
    // FNV-1a of the absolute path.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : AbsolutePath(path)) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    // Sixteen digits and the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, hash);
    return folder + "/" + std::string(kind) + "-" + hex + ".txt";
}

// lstat does not follow links, so a symbolic link to nothing still counts as something. Any error
// gives false, not just a missing entry.
bool AnythingAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// stat follows links: a link to a regular file is not odd, a link to a folder is. Nothing there,
// or a link to nothing, gives false.
bool OddThingAt(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// "/a/b.txt" with ".tmp" gives "/a/.b.txt.tmp", and a bare "b.txt" gives ".b.txt.tmp". Staying in
// the same folder lets Replace rename the result over the target, as a rename cannot cross file
// systems.
std::string HiddenNameBeside(const std::string& path, std::string_view suffix) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name) + "." + path.substr(name) + std::string(suffix);
}

namespace {

// Written beneath the throwing writers: an error number, 0, or kNoRegularFile.
constexpr int kNoRegularFile = -1;

// `what`: the step that failed, for the error's call ("write a new file", "unlink").
void ThrowIfFailed(std::string_view what, int error) {
    if (error == kNoRegularFile) {
        throw NotRegularFile(
            "it, or its temporary beside it, is no regular file; only a regular file is ever "
            "replaced");
    }
    if (error != 0) {
        throw SystemError::FromSyscall(what, error);
    }
}

// Nothing, or a regular file: what our writes may remove or replace.
int RegularOrNothing(const std::string& path) {
    struct stat status {};
    // The entry itself is judged, not what a link points to, so a symbolic link is refused even
    // when it leads to a regular file.
    if (::lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    return S_ISREG(status.st_mode) ? 0 : kNoRegularFile;
}

// write may take less than it was given: if 4 of 10 bytes went, the next round starts at offset 4.
// A return of 0 becomes EIO, or the loop might never end.
int WriteAll(int fd, std::string_view content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        done += std::size_t(written);
    }
    return 0;
}

// Removes a regular file already at the path, then creates its own. After a failed write the
// partial file stays; Replace unlinks it for its temporary.
int WriteNew(const std::string& path, std::string_view content, Durability durability) {
    if (const int error = RegularOrNothing(path); error != 0) {
        return error;
    }
    ::unlink(path.c_str());  // a leftover of a write cut short
    // O_EXCL: if anything came in its place meanwhile, the open fails instead of following it.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        return errno;
    }
    int error = WriteAll(fd, content);
    // The sync has to come before the caller's rename: otherwise a power cut could leave the new
    // name on content that never reached the disk.
    if (error == 0 && durability == Durability::PowerCut && ::fsync(fd) != 0) {
        error = errno;
    }
    // Some file systems, NFS among them, report a failed write only at close. An earlier error is
    // kept, being nearer the cause.
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

int SyncFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The slash is kept, so "/a.txt" gives "/" and not an empty name.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    // EINVAL: a file system that has nothing to sync for folders.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        error = errno;
    }
    ::close(fd);
    return error;
}

int Replace(const std::string& path, std::string_view content, Durability durability) {
    if (const int error = RegularOrNothing(path); error != 0) {
        return error;
    }
    const std::string temporary = HiddenNameBeside(path, ".tmp");
    int error = WriteNew(temporary, content, durability);
    if (error == kNoRegularFile) {
        return error;  // not ours to remove
    }
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    // The rename itself lasts through a power cut only once the folder is synced. If this sync
    // fails, the error is returned although the new content is already in place.
    if (error == 0 && durability == Durability::PowerCut) {
        error = SyncFolder(path);
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
    }
    return error;
}

}  // namespace

void WriteNewFile(const std::string& path, std::string_view content, Durability durability) {
    ThrowIfFailed("write a new file", WriteNew(path, content, durability));
}

void ReplaceWholeFile(const std::string& path, std::string_view content, Durability durability) {
    ThrowIfFailed("replace a file whole", Replace(path, content, durability));
}

void WriteRecordFile(const std::string& path, std::string_view content) {
    int error = Replace(path, content, Durability::PowerCut);
    // ENOENT here points to a missing folder: it is created and the write tried once more. An
    // error in creating it is ignored because the second try then fails and reports its own.
    if (error == ENOENT) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        error = Replace(path, content, Durability::PowerCut);
    }
    ThrowIfFailed("write a record", error);
}

void RemoveRecordFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        ThrowIfFailed("unlink", errno);
    }
    // Synced even when the record was gone already: a removal retried after a failed sync. No
    // folder: nothing to sync.
    const int error = SyncFolder(path);
    // Other errors are thrown, so the caller knows that the removal may not outlast a power cut
    // and can call again.
    ThrowIfFailed("fsync a folder", error == ENOENT ? 0 : error);
}

void SyncFolderOf(const std::string& path) {
    ThrowIfFailed("fsync a folder", SyncFolder(path));
}

RenameOutcome RenameIfFree(const std::string& from, const std::string& to) {
    // The kernel checks the target and renames in one step. Asking AnythingAt first would leave a
    // gap in which a file could appear and be replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return RenameOutcome::Renamed;
    }
    if (errno == EEXIST) {
        return RenameOutcome::SomethingAtTarget;
    }
    if (errno == ENOENT) {
        return RenameOutcome::NothingToRename;
    }
    // NFS refuses the flag with EINVAL; a FUSE file system without it, with EINVAL or ENOSYS.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
        throw NoReplaceUnsupported();
    }
    throw SystemError::FromSyscall("renameat2", errno);
}

std::string ReadSharedFile(const std::string& path, ReadLimit limit, WriterCheck check) {
    OpenFile file(path, limit, check);
    std::string content = file.ReadAll();
    // Asked after the read, so that a disturbance during it counts too; the content is then
    // dropped, not returned.
    if (!file.StillUndisturbed()) {
        throw FileInUse();
    }
    return content;
}

}  // namespace platform
