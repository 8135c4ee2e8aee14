#include "platform/jpeg/jpeg_decoder.h"

#include <algorithm>
#include <atomic>

#include "pixels/resampler.h"
#include "platform/jpeg/jpeg_guard.h"

#include <jerror.h>

// Our error codes are libjpeg 6b's (those that the reports show): make sure the library is one.
static_assert(JPEG_LIB_VERSION == 62 && JERR_INPUT_EMPTY == 42 && JERR_NO_SOI == 53,
              "libjpeg with the 6b API and message numbering is needed");

namespace platform {
namespace {

// Everything that must survive a longjmp out of libjpeg lives in this plain struct; no object
// with a destructor is alive across the jump (the resampler lives in the caller's frame).
struct DecodeSession {
    jpeg_decompress_struct info;
    JpegGuard guard;
    jpeg_progress_mgr progress;
    bool created;
    bool too_many_scans;
    bool cancelled;
    const std::atomic<bool>* cancel;
    const std::uint8_t* data;
    std::size_t size;
    pixels::Resampler* resampler;  // takes the rows as libjpeg gives them
    int rows_done;
};

DecodeSession* SessionOf(j_common_ptr info) {
    return reinterpret_cast<DecodeSession*>(reinterpret_cast<char*>(info) -
                                            offsetof(DecodeSession, info));
}

// Called between steps of the decode: refuses endless progressive files and lets a decode
// that is no longer wanted stop at once.
void WatchProgress(j_common_ptr info) {
    DecodeSession* session = SessionOf(info);
    if (session->cancel != nullptr && session->cancel->load(std::memory_order_relaxed)) {
        session->cancelled = true;
        JumpToJpegGuard(info);
    }
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->progressive_mode && decompress->input_scan_number > kMaxJpegScans) {
        session->too_many_scans = true;
        JumpToJpegGuard(info);
    }
}

void CreateAndReadHeader(DecodeSession* session) {
    jpeg_create_decompress(&session->info);
    session->created = true;
    session->info.mem->max_memory_to_use = kMaxJpegWorkingMemory;
    session->info.progress = &session->progress;
    jpeg_mem_src(&session->info, session->data, static_cast<unsigned long>(session->size));
    jpeg_read_header(&session->info, TRUE);
}

void StartDecompress(DecodeSession* session) {
    session->info.out_color_space = JCS_EXT_BGRX;  // straight into our XRGB pixels, grey too
    jpeg_start_decompress(&session->info);
}

void DecodeRows(DecodeSession* session) {
    jpeg_decompress_struct* info = &session->info;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(session->resampler->RowToFill());
        jpeg_read_scanlines(info, &row, 1);
        session->resampler->RowFilled();
        session->rows_done = int(info->output_scanline);
    }
    jpeg_finish_decompress(info);
}

// The smallest DCT scale (n/8) whose output still covers the view in both directions: libjpeg
// then does most of the shrinking for free, and the resampler only the last factor below two.
void ChooseScale(DecodeSession* session, pixels::Size view) {
    jpeg_decompress_struct* info = &session->info;
    info->scale_denom = 8;
    for (unsigned scale = 1; scale <= 8; ++scale) {
        info->scale_num = scale;
        jpeg_calc_output_dimensions(info);
        if (int(info->output_width) >= view.width && int(info->output_height) >= view.height) {
            return;
        }
    }
}

// Owns the session and destroys the decompressor whatever happens.
class Decompressor {
  public:
    explicit Decompressor(std::span<const std::uint8_t> data,
                          const std::atomic<bool>* cancel = nullptr)
        : session_{} {
        session_.cancel = cancel;
        session_.info.err = InstallJpegGuard(session_.guard);
        session_.progress.progress_monitor = WatchProgress;
        session_.data = data.data();
        session_.size = data.size();
    }
    ~Decompressor() {
        if (session_.created) {
            jpeg_destroy_decompress(&session_.info);
        }
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    DecodeSession* session() { return &session_; }

    JpegError LastError() const {
        if (session_.cancelled) {
            return JpegError(0, "JPEG decoding cancelled");
        }
        if (session_.too_many_scans) {
            return JpegError(
                0, "JPEG picture has more than " + std::to_string(kMaxJpegScans) + " scans");
        }
        return JpegError(session_.guard.manager.msg_code);
    }

    JpegHeader ReadHeader() {
        if (!RunJpegGuarded(session_.guard, &session_, CreateAndReadHeader)) {
            throw LastError();
        }
        return {int(session_.info.image_width), int(session_.info.image_height),
                session_.info.jpeg_color_space == JCS_GRAYSCALE,
                session_.info.progressive_mode != 0};
    }

  private:
    DecodeSession session_;
};

}  // namespace

JpegError::JpegError(int code)
    : std::runtime_error("JPEG error #" + std::to_string(code)), code_(code) {}

JpegHeader ReadJpegHeader(std::span<const std::uint8_t> data) {
    Decompressor decompressor(data);
    return decompressor.ReadHeader();
}

DecodedJpeg DecodeJpeg(std::span<const std::uint8_t> data, std::optional<pixels::Size> size,
                       const std::atomic<bool>* cancel, pixels::Bitmap reuse) {
    DecodedJpeg result;
    // Nothing to decode into: the lent memory still goes back, in an empty bitmap.
    auto give_back = [&] {
        result.bitmap.pixels = std::move(reuse.pixels);
        result.bitmap.pixels.clear();
    };
    Decompressor decompressor(data, cancel);
    JpegHeader header;
    try {
        header = decompressor.ReadHeader();
    } catch (const JpegError& error) {
        result.error = error;
        give_back();
        return result;
    }
    if (std::int64_t(header.width) * header.height > kMaxJpegPixels) {
        result.error = JpegError(0, "JPEG picture too large (" + std::to_string(header.width) +
                                        " x " + std::to_string(header.height) +
                                        " pixels; the limit is 100 megapixels)");
        give_back();
        return result;
    }
    const pixels::Size out = size.value_or(pixels::Size{header.width, header.height});
    if (out.width <= 0 || out.height <= 0) {
        give_back();
        return result;
    }
    result.bitmap = std::move(reuse);
    result.bitmap.width = out.width;
    result.bitmap.height = out.height;
    result.bitmap.pixels.resize(std::size_t(out.width) * std::size_t(out.height));
    DecodeSession* session = decompressor.session();
    ChooseScale(session, out);
    if (!RunJpegGuarded(session->guard, session, StartDecompress)) {
        result.error = decompressor.LastError();
        std::fill(result.bitmap.pixels.begin(), result.bitmap.pixels.end(), 0u);
        return result;
    }
    const int scaled_width = int(session->info.output_width);
    const int scaled_height = int(session->info.output_height);
    pixels::Resampler resampler(scaled_width, scaled_height, out.width, out.height,
                                result.bitmap.pixels.data());
    session->resampler = &resampler;
    if (!RunJpegGuarded(session->guard, session, DecodeRows)) {
        result.error = decompressor.LastError();
    }
    result.rows_decoded = session->rows_done;
    result.cut_short = session->guard.data_ended_early;
    // Rows that the data never reached are black.
    std::fill(result.bitmap.pixels.begin() + std::ptrdiff_t(resampler.RowsDone()) * out.width,
              result.bitmap.pixels.end(), 0u);
    return result;
}

}  // namespace platform
