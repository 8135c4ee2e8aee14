#include "toolkit/picture_worker.h"

#include <algorithm>
#include <utility>

#include "platform/jpeg/jpeg_decoder.h"
#include "platform/system/files.h"
#include "platform/system/process.h"

namespace toolkit {
namespace {

// A file's bytes up to this size keep their buffer for the next picture.
constexpr std::size_t kKeptPictureFileBytes = 64 * platform::kMebibyte;

}  // namespace

PictureWorker::PictureWorker(const platform::Clock* clock, std::function<void()> made,
                             PictureQuietRule* quiet)
    : clock_(clock), made_(std::move(made)), quiet_(quiet), thread_([this] { Run(); }) {}

PictureWorker::~PictureWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        cancel_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void PictureWorker::Prepare(std::string path, pixels::Size size,
                            std::vector<ReusablePixels> known) {
    {
        std::lock_guard lock(mutex_);
        request_ = Request{std::move(path), size, std::move(known)};
        if (result_) {
            KeepLarger(std::move(result_->bitmap));
            result_.reset();
        }
        if (working_) {
            cancel_ = true;  // a picture no longer wanted
        }
    }
    changed_.notify_all();
}

bool PictureWorker::NotifyWhenMade(const std::string& path, pixels::Size size) {
    std::lock_guard lock(mutex_);
    if (!Wanted(request_, path, size) && !Wanted(working_, path, size)) {
        return false;
    }
    notify_ = true;
    return true;
}

std::optional<PreparedPicture> PictureWorker::Take(const std::string& path, pixels::Size size) {
    std::lock_guard lock(mutex_);
    if (Wanted(request_, path, size)) {
        request_.reset();  // the caller loads it now
    }
    if (Wanted(working_, path, size)) {
        cancel_ = true;
    }
    if (!Wanted(result_, path, size)) {
        return std::nullopt;
    }
    std::optional<PreparedPicture> taken = std::move(result_);
    result_.reset();
    return taken;
}

void PictureWorker::WaitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !request_ && !working_; });
}

bool PictureWorker::Busy() {
    std::lock_guard lock(mutex_);
    return working_.has_value();
}

void PictureWorker::Recycle(pixels::Bitmap bitmap) {
    std::lock_guard lock(mutex_);
    KeepLarger(std::move(bitmap));
}

void PictureWorker::KeepLarger(pixels::Bitmap bitmap) {
    if (bitmap.pixels.capacity() > spare_.pixels.capacity()) {
        spare_ = std::move(bitmap);
    }
}

void PictureWorker::Hold(bool held) {
    {
        std::lock_guard lock(mutex_);
        held_ = held;
    }
    changed_.notify_all();
}

PictureWorker::DecodeTimes PictureWorker::DecodeTimesSoFar() {
    std::lock_guard lock(mutex_);
    return times_;
}

void PictureWorker::Run() {
    platform::NameThisThread("picture worker");
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || (request_ && !held_); });
        if (stopping_) {
            return;
        }
        working_ = std::move(request_);
        request_.reset();
        cancel_ = false;
        const Request request = *working_;  // copied under the lock
        lock.unlock();
        const platform::Millis started = clock_ != nullptr ? clock_->Now() : 0;
        std::optional<PreparedPicture> made;
        try {
            made = Make(request);
        } catch (...) {
            // Whatever went wrong (memory too, as on a small board), nothing leaves this
            // thread: the picture is not prepared, and its turn loads it on the UI thread,
            // which reports the error as for any picture.
            made.reset();
            bytes_ = {};
        }
        const platform::Millis ended = clock_ != nullptr ? clock_->Now() : 0;
        lock.lock();
        if (clock_ != nullptr && made && !made->unchanged) {
            ++times_.decodes;
            times_.seconds += double(ended - started) / 1000.0;
        }
        if (!cancel_ && !request_) {
            result_ = std::move(made);
        } else if (made) {
            KeepLarger(std::move(made->bitmap));
        }
        // Told before anyone can see the worker idle (made_ only wakes the UI thread).
        if (std::exchange(notify_, false) && made_) {
            made_();
        }
        working_.reset();
        changed_.notify_all();
    }
}

std::optional<PreparedPicture> PictureWorker::Make(const Request& request) {
    PreparedPicture prepared;
    prepared.path = request.path;
    prepared.size = request.size;
    try {
        platform::OpenFile file(request.path, kPictureLimit, platform::WriterCheck::Lease);
        prepared.identity = file.Identity();
        if (!file.Leased() && quiet_ != nullptr) {
            // This look counts: the turn's look, later, finds the version settled.
            [[maybe_unused]] const bool settled = quiet_->Settled(request.path, prepared.identity);
        }
        if (std::any_of(request.known.begin(), request.known.end(),
                        [&](const ReusablePixels& known) {
                            return known.ReusableFor(prepared.identity, request.size);
                        })) {
            prepared.unchanged = true;
            return prepared;
        }
        file.ReadAll(bytes_, &cancel_);
        if (!file.StillUndisturbed()) {
            return std::nullopt;  // a writer is at work: the turn reads it itself
        }
    } catch (const platform::FileError&) {
        // Reported at the slide's turn, when the UI thread opens the file itself.
        return std::nullopt;
    }
    if (!bytes_.empty()) {
        try {
            platform::ReadJpegHeader(bytes_);
        } catch (const platform::JpegError& error) {
            prepared.header_error = error;
            return prepared;
        }
    }
    pixels::Bitmap reuse;
    {
        std::lock_guard lock(mutex_);
        reuse = std::move(spare_);
    }
    platform::DecodedJpeg decoded =
        platform::DecodeJpeg(bytes_, request.size, &cancel_, std::move(reuse));
    if (cancel_) {
        std::lock_guard lock(mutex_);
        KeepLarger(std::move(decoded.bitmap));
        return std::nullopt;
    }
    prepared.has_rows = decoded.rows_decoded > 0 && decoded.bitmap.width > 0;
    prepared.cut_short = decoded.cut_short;
    prepared.bitmap = std::move(decoded.bitmap);
    if (decoded.error) {
        prepared.decode_error = decoded.error->what();
    }
    // A large file's bytes are not kept for ever.
    if (bytes_.capacity() > kKeptPictureFileBytes) {
        std::vector<std::uint8_t>().swap(bytes_);
    }
    return prepared;
}

}  // namespace toolkit
