#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pixels/bitmap.h"
#include "pixels/geometry.h"
#include "platform/jpeg/jpeg_decoder.h"
#include "platform/system/clock.h"
#include "platform/system/open_file.h"
#include "toolkit/picture_quiet_rule.h"
#include "toolkit/reusable_pixels.h"

namespace toolkit {

// The largest picture file read: a larger one is refused whole.
inline constexpr platform::ReadLimit kPictureLimit{256 * platform::kMebibyte, "a picture"};

// A picture read and decoded off the UI thread, for one path and one size, with the identity
// of the file it came from. Holds pixels or what would be reported, never a toolkit object.
struct PreparedPicture {
    std::string path;
    pixels::Size size;
    platform::FileIdentity identity;
    // The file is one whose pixels the caller has already (on screen or kept): nothing was
    // decoded.
    bool unchanged = false;
    // The loader's error for the file's data ("JPEG error #53"); no pixels then.
    std::optional<platform::JpegError> header_error;
    pixels::Bitmap bitmap;
    bool has_rows = false;
    // The decoder's error, to report at the first drawing; the rows before it are kept.
    std::optional<std::string> decode_error;
    // The data ended before the picture did (see platform::DecodedJpeg::cut_short).
    bool cut_short = false;
};

// One worker thread that reads and decodes the next picture while the UI thread goes on. It
// takes a path and a size and gives back a PreparedPicture; it touches no toolkit or window
// object, and the UI thread never waits for it. Asking for another picture drops the one in
// flight. A picture in flight stops within one read of platform::kReadStep bytes or one step
// of libjpeg; the destructor waits for that, and for an open() in progress, which a file
// system that stopped answering can hold up, then joins the thread.
class PictureWorker {
  public:
    // How long the worker took over the pictures it decoded.
    struct DecodeTimes {
        std::uint64_t decodes = 0;
        double seconds = 0;
    };

    // With a clock, the worker times its decodes (DecodeTimesSoFar). `made` is called from the
    // worker's thread, with the worker's lock held, when a picture that NotifyWhenMade asked
    // about is done: it must only pass the word on. With a quiet rule, each look at a file that
    // no lease vouches for counts as a sighting of its version (PictureQuietRule).
    explicit PictureWorker(const platform::Clock* clock = nullptr, std::function<void()> made = {},
                           PictureQuietRule* quiet = nullptr);
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // Starts preparing the picture at `path` for `size`. When the file turns out to be one of
    // `known` (the file on screen, or one whose pixels are kept), nothing is decoded.
    void Prepare(std::string path, pixels::Size size, std::vector<ReusablePixels> known = {});
    // True while the picture for this path and size is still being made: `made` is then
    // called once the worker is done with it, whatever came of it.
    bool NotifyWhenMade(const std::string& path, pixels::Size size);
    // The prepared picture for this path and size; none when it was not asked for, could not
    // be read, or is still being made (that is dropped: the caller loads the picture itself).
    // Never waits.
    std::optional<PreparedPicture> Take(const std::string& path, pixels::Size size);
    // Pixels that are no longer shown, kept for the next picture's bitmap.
    void Recycle(pixels::Bitmap bitmap);
    // Blocks until nothing is waiting or in the making (a benchmark times the turn of a
    // prepared slide after it).
    void WaitIdle();
    // True while a picture is in the making.
    bool Busy();
    // While held, no picture is started: what was asked for waits, as behind a slow disk
    // (tests on virtual time see what happens meanwhile). WaitIdle must not be called then.
    void Hold(bool held);
    DecodeTimes DecodeTimesSoFar();

  private:
    struct Request {
        std::string path;
        pixels::Size size;
        std::vector<ReusablePixels> known;
    };
    void Run();
    std::optional<PreparedPicture> Make(const Request& request);
    // Keeps whichever of the spare and this bitmap has more memory. Called with the lock held.
    void KeepLarger(pixels::Bitmap bitmap);
    // True for a request or result of this path and size.
    template <typename Item>
    static bool Wanted(const std::optional<Item>& item, const std::string& path,
                       pixels::Size size) {
        return item && item->path == path && item->size.width == size.width &&
               item->size.height == size.height;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Request> request_;  // waiting to be started
    std::optional<Request> working_;  // being made now
    std::optional<PreparedPicture> result_;
    pixels::Bitmap spare_;
    bool stopping_ = false;
    bool held_ = false;
    const platform::Clock* clock_;
    std::function<void()> made_;
    PictureQuietRule* quiet_;
    bool notify_ = false;  // call made_ when the picture in the making is done
    DecodeTimes times_;
    std::atomic<bool> cancel_{false};
    // Used by the worker thread only: the file's bytes, kept for the next file.
    std::vector<std::uint8_t> bytes_;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace toolkit
