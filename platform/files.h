#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A file could not be opened, read or listed. what() holds the system's reason.
class FileError : public std::runtime_error {
  public:
    FileError(const std::string& message, int error_number)
        : std::runtime_error(message), error_number_(error_number) {}
    int error_number() const { return error_number_; }

  private:
    int error_number_;
};

// Another process has the file open for writing; try again later.
class FileInUse : public FileError {
  public:
    FileInUse();
};

// Paths written in files use "\" as separator; this is the path to open here.
std::string NativePath(std::string_view path);

// The current directory followed by "/" and the relative path (absolute paths stay as they are).
std::string AbsolutePath(std::string_view path);

// The operating system's description of an error number.
std::string SystemErrorText(int error_number);

// True when a regular file (not a directory) is at the path. One stat, nothing else.
bool IsFile(const std::string& path);

// How a reader makes sure no writer is still at work on a file.
enum class WriterCheck {
    // A read lease: refused while any process has the file open for writing. Falls back to
    // QuietFile by itself where the kernel gives no lease (a file of another user, a file
    // system without leases).
    Lease,
    // The fallback rule: the file is taken only when its size and modification time stay
    // unchanged during the read and it has not been modified for kQuietMillis.
    QuietFile,
};

inline constexpr int kQuietMillis = 200;

// Reads a whole file, shutting writers out. Throws FileInUse while a writer has it open,
// FileError when it cannot be opened or read (a directory, missing, access refused).
std::string ReadSharedFile(const std::string& path, WriterCheck check = WriterCheck::Lease);

}  // namespace platform
