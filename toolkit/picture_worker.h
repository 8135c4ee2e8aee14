#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/bitmap.h"
#include "platform/clock.h"
#include "platform/geometry.h"
#include "platform/open_file.h"

namespace toolkit {

// A picture read and decoded off the UI thread, for one path and one size, with the identity
// of the file it came from. Holds pixels or what would be reported, never a toolkit object.
struct PreparedPicture {
    std::string path;
    platform::Size size;
    platform::FileIdentity identity;
    // The file is one whose pixels the caller has already (on screen or kept): nothing was
    // decoded.
    bool unchanged = false;
    // The loader's error for the file's data ("JPEG error #53"); no pixels then.
    std::optional<std::string> header_error;
    platform::Bitmap bitmap;
    bool has_rows = false;
    // The decoder's error, to report at the first drawing; the rows before it are kept.
    std::optional<std::string> decode_error;
};

// One worker thread that reads and decodes the next picture while the UI thread goes on. It
// takes a path and a size and gives back a PreparedPicture; it touches no toolkit or window
// object. Asking for another picture drops the one in flight. The destructor stops a decode in
// flight within one step of libjpeg and joins the thread.
class PictureWorker {
  public:
    // How long the worker took over the pictures it decoded.
    struct DecodeTimes {
        std::uint64_t decodes = 0;
        double seconds = 0;
    };

    // With a clock, the worker times its decodes (DecodeTimesSoFar).
    explicit PictureWorker(const platform::Clock* clock = nullptr);
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // Starts preparing the picture at `path` for `size`. When the file turns out to be one of
    // `known` (the file on screen, or one whose pixels are kept), nothing is decoded.
    void Prepare(std::string path, platform::Size size,
                 std::vector<platform::FileIdentity> known = {});
    // The prepared picture for this path and size, waiting for it while it is still being made;
    // none when it was not asked for or could not be read (the caller then loads it itself).
    std::optional<PreparedPicture> Take(const std::string& path, platform::Size size);
    // Pixels that are no longer shown, kept for the next picture's bitmap.
    void Recycle(platform::Bitmap bitmap);
    // Blocks until nothing is waiting or in the making (a benchmark times the turn of a
    // prepared slide after it).
    void WaitIdle();
    // True while a picture is in the making.
    bool Busy();
    DecodeTimes DecodeTimesSoFar();

  private:
    struct Request {
        std::string path;
        platform::Size size;
        std::vector<platform::FileIdentity> known;
    };
    void Run();
    std::optional<PreparedPicture> Make(const Request& request);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Request> request_;  // waiting to be started
    std::optional<Request> working_;  // being made now
    std::optional<PreparedPicture> result_;
    platform::Bitmap spare_;
    bool stopping_ = false;
    const platform::Clock* clock_;
    DecodeTimes times_;
    std::atomic<bool> cancel_{false};
    // Used by the worker thread only: the file's bytes, kept for the next file.
    std::vector<std::uint8_t> bytes_;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace toolkit
