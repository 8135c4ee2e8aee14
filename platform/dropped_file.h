#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/files.h"

namespace platform {

// Takes a file that another program drops at a fixed path as a request (the board file, the
// call file), so that a newer request written meanwhile is never deleted unread:
//   1. open the file read-only with a read lease (refused while a writer has it open);
//   2. claim it by renaming it to a private name beside it; a writer that comes after this
//      creates a fresh file under the public name;
//   3. read the claimed file whole and delete it.
// Where the folder refuses the rename, the file is read and deleted in place. A claimed file
// that cannot be finished (a read error, a writer that opened it during the claim) is kept
// under its private name and taken first at the next call.
class DroppedFile {
  public:
    // The path as written in files ("\" separators allowed).
    explicit DroppedFile(const std::string& path, WriterCheck check = WriterCheck::Lease);

    // True when there is something to take: one stat of the public path, plus one of the
    // private name only while an earlier claim is unfinished.
    bool Present() const;

    // Takes the oldest pending request and returns its content; the file is gone afterwards.
    // Throws FileInUse while a writer is at work (try again later) and FileError when the
    // file cannot be opened or read.
    std::string Take();

    // The steps of a take, for tests that interfere between them.
    enum class Step { Opened, Claimed, Read };
    std::function<void(Step)> after_step;

  private:
    std::string TakeFrom(const std::string& source, bool claimed);
    void Notify(Step step) const;

    std::string public_path_;
    std::string private_path_;
    WriterCheck check_;
    bool claim_pending_ = false;
};

}  // namespace platform
