#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/files.h"

namespace platform {

// Writes files for readers outside the program (the metrics, the screen's thumbnail) on a
// thread of its own, so that a slow or hung file system never holds up the display. Each file
// is written whole under a temporary name in its folder (".NAME.tmp", which no "*.prom" or
// "*.jpg" reader picks up), then renamed over the old one: a reader sees the old file or the
// new one, never half of one. Only a regular file or nothing is ever replaced (see
// ReplaceWholeFile). While one write is under way, only the newest content of each other
// path waits. A failure is logged once, and again only after a write to that
// path has succeeded.
class FilePublisher {
  public:
    // How long the destructor waits for a write under way before it leaves the thread to
    // itself: a write stuck in the file system must not keep the program from ending.
    static constexpr int kStopWaitMillis = 1500;

    // How a file is written: ReplaceWholeFile, or a stand-in in tests.
    // Throws FileError when the write fails.
    using WriteFunction = std::function<void(const std::string& path, std::string_view content)>;

    explicit FilePublisher(WriteFunction write = [](const std::string& path,
                                                    std::string_view content) {
        ReplaceWholeFile(path, content);
    });
    // Waits for the write under way (at most kStopWaitMillis) and drops what waits.
    ~FilePublisher();
    FilePublisher(const FilePublisher&) = delete;
    FilePublisher& operator=(const FilePublisher&) = delete;

    // Never blocks on the file system.
    void Publish(const std::string& path, std::vector<std::uint8_t> content);
    // Blocks until everything given so far is written or has failed (tests).
    void Flush();
    // Whether the last write to the path that has ended failed; a caller that writes only
    // when something changed tries again at its next period then.
    bool LastWriteFailed(const std::string& path);

  private:
    // Shared with the writer thread, which outlives the publisher when a write hangs.
    struct State;
    static void Run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

}  // namespace platform
