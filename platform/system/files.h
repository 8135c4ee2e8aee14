#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A file could not be opened, read or listed. what() holds the reason.
class FileError : public std::runtime_error {
  public:
    explicit FileError(const std::string& message) : std::runtime_error(message) {}
};

// Another process has the file open for writing; try again later.
class FileInUse : public FileError {
  public:
    FileInUse();
};

// A call to the operating system failed, with the call and its errno; what() is the system's own
// description of the error ("No space left on device"), as an error report shows it.
class SystemError : public FileError {
  public:
    [[nodiscard]] static SystemError FromSyscall(std::string_view call, int error_number);
    const std::string& Call() const { return call_; }
    int ErrorNumber() const { return error_number_; }

  private:
    SystemError(std::string_view call, int error_number);
    std::string call_;
    int error_number_;
};

// The reader gave up the read itself (it no longer wanted the file).
class ReadAbandoned : public FileError {
  public:
    ReadAbandoned() : FileError("The read was abandoned") {}
};

// The file can never be read as it stands (over the size cap, no permission, no regular
// file): trying again changes nothing until someone changes it.
class FileUnreadable : public FileError {
  public:
    using FileError::FileError;
};

// The path names something that is no regular file (a FIFO, a device, a folder, a socket):
// such a thing is never read, as a read could block for ever or never end.
class NotRegularFile : public FileUnreadable {
  public:
    using FileUnreadable::FileUnreadable;
};

// The most a reader takes of one kind of file; a larger file is refused whole, so no file in
// the folder can make the display grow without bound.
struct ReadLimit {
    std::size_t max_bytes;
    const char* kind;  // "a picture", for the error text
};

inline constexpr std::size_t kMebibyte = 1024 * 1024;

// The path to open here for a path written in an 8-bit file: "\" is the separator there, and
// bytes that are not UTF-8 are Windows-1251, converted to this system's UTF-8. None when a
// byte has no character in Windows-1251 (0x98): such a path names nothing here.
std::optional<std::string> LocalPath(std::string_view written);

// The current directory followed by "/" and the relative path (absolute paths stay as they
// are). The path is one of this system: "\" in it is no separator.
std::string AbsolutePath(std::string_view path);

// The operating system's description of an error number.
std::string SystemErrorText(int error_number);

// The path of a record, in the program's own `folder`, about the file at `path`: "kind-" and a
// hash of the file's absolute path, the same in every build, ".txt". Two sites (two working
// folders) never share a record.
std::string RecordPathFor(const std::string& folder, std::string_view kind,
                          const std::string& path);

// True when anything stands at the path (a dangling link too).
bool AnythingAt(const std::string& path);
// True when something that is no regular file (a FIFO, a folder, a device, a socket, or a link
// to one) stands at the path: it can never be read as a request.
bool OddThingAt(const std::string& path);

// A hidden name beside the path: "folder/name" gives "folder/.name" followed by the suffix.
std::string HiddenNameBeside(const std::string& path, std::string_view suffix);

// What a write must outlive.
enum class Durability {
    // A crash of the program: the system's cache has it (metrics, thumbnails).
    ProgramCrash,
    // A power cut too: the file's content and its name in the folder are on the disk when the
    // write returns (state records, the rest of a request).
    PowerCut,
};

// The writers below throw FileError when they fail, its what() the reason ("No space left on
// device"), and NotRegularFile when the path names something that is no regular file (a FIFO,
// a device, a link, a folder): they never write into nor replace such a thing.

// Writes the content as the whole of a new file, created by us (never opened through a link,
// never a FIFO or device that could block or swallow it): a regular file left there is
// removed first. For a power cut, the content is synced (its name is not: see SyncFolderOf).
void WriteNewFile(const std::string& path, std::string_view content,
                  Durability durability = Durability::ProgramCrash);

// Writes the content whole under a hidden temporary name beside the path (".NAME.tmp"), then
// renames it over the path: a reader sees the old file or the new one, never half of one, and
// after a power cut too with Durability::PowerCut. Only a regular file or nothing is replaced;
// on failure the temporary is removed.
void ReplaceWholeFile(const std::string& path, std::string_view content,
                      Durability durability = Durability::ProgramCrash);

// A record of the program's own, in its state folder: written as ReplaceWholeFile does for a
// power cut, the folder made first where it is missing.
void WriteRecordFile(const std::string& path, std::string_view content);
// Removes such a record (none there counts as removed), the removal synced with its folder.
void RemoveRecordFile(const std::string& path);

// Syncs the folder that holds `path`, so that what was renamed, made or removed in it lately
// outlives a power cut.
void SyncFolderOf(const std::string& path);

// The file system cannot rename without replacing (NFS, and some FUSE file systems).
class NoReplaceUnsupported : public FileError {
  public:
    NoReplaceUnsupported();
};

// What a rename that never replaces found.
enum class RenameOutcome { Renamed, SomethingAtTarget, NothingToRename };
// Renames `from` to `to` only while `to` names nothing: whatever stands there (a newer request)
// is never replaced. Throws NoReplaceUnsupported where the file system cannot promise that,
// SystemError when the folder refuses (a read-only share, no permission).
[[nodiscard]] RenameOutcome RenameIfFree(const std::string& from, const std::string& to);

// How a reader makes sure no writer is still at work on a file.
enum class WriterCheck {
    // A read lease: refused while any process has the file open for writing. Where the kernel
    // gives no lease (a file of another user, a file system without leases), the file is
    // taken when it does not change while it is read.
    Lease,
    // No lease is tried: as where the kernel gives none.
    NoLease,
};

// Reads a whole regular file of at most limit.max_bytes, shutting writers out, without ever
// blocking on what the path names. Throws FileInUse while a writer has it open,
// NotRegularFile for anything but a regular file, FileError when it cannot be opened or read
// or is larger than the limit.
std::string ReadSharedFile(const std::string& path, ReadLimit limit,
                           WriterCheck check = WriterCheck::Lease);

}  // namespace platform
