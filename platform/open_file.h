#pragma once

#include <string>

#include "platform/files.h"

namespace platform {

// An open, read-only descriptor with the read lease that keeps writers out while we read.
// Used by ReadSharedFile and DroppedFile; closes and releases on destruction.
class OpenFile {
  public:
    // Throws FileError when the path cannot be opened or is a directory, FileInUse when a
    // writer has it open.
    OpenFile(const std::string& path, WriterCheck check);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // The whole content from the start. Throws FileError.
    std::string ReadAll();
    // False when a writer opened the file since we took it (the lease is being broken), or,
    // without a lease, when the file changed during the read.
    bool StillUndisturbed() const;
    // True when the path now names the same file as this descriptor.
    bool IsSameFileAs(const std::string& path) const;

  private:
    struct Identity {
        long long device = 0, inode = 0, size = 0, modified_ns = 0;
    };
    Identity CurrentIdentity() const;

    std::string path_;
    int descriptor_ = -1;
    bool leased_ = false;
    Identity at_open_;
};

}  // namespace platform
