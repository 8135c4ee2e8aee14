#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// Writes files for readers outside the program (the metrics, the screen's thumbnail) on a
// thread of its own, so that a slow or hung file system never holds up the display. Each file
// is written whole under a temporary name in its folder (".NAME.tmp", which no "*.prom" or
// "*.jpg" reader picks up), then renamed over the old one: a reader sees the old file or the
// new one, never half of one. While one write is under way, only the newest content of each
// other path waits. A failure is one line on standard error, said again only after a write to
// that path has succeeded.
class FilePublisher {
  public:
    FilePublisher();
    // Finishes the write under way, drops what waits, and joins the thread.
    ~FilePublisher();
    FilePublisher(const FilePublisher&) = delete;
    FilePublisher& operator=(const FilePublisher&) = delete;

    // Never blocks on the file system.
    void Publish(const std::string& path, std::vector<std::uint8_t> content);
    // Blocks until everything given so far is written or has failed (tests).
    void Flush();

  private:
    void Run();
    void Write(const std::string& path, const std::vector<std::uint8_t>& content);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::vector<std::uint8_t>> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    std::set<std::string> failing_;  // the writer thread's own
    std::thread thread_;             // last: starts once everything above exists
};

}  // namespace platform
