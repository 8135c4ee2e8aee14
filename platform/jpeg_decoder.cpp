#include "platform/jpeg_decoder.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <csetjmp>

#include <jerror.h>
#include <jpeglib.h>

namespace platform {
namespace {

// Everything that must survive a longjmp out of libjpeg lives in this plain struct; no object
// with a destructor is alive across the jump.
struct DecodeSession {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    bool created;
    bool too_many_scans;
    const std::uint8_t* data;
    std::size_t size;
    std::uint32_t* pixels;
    int rows_done;
};

DecodeSession* SessionOf(j_common_ptr info) {
    return reinterpret_cast<DecodeSession*>(reinterpret_cast<char*>(info) -
                                            offsetof(DecodeSession, info));
}

// libjpeg's fatal error: never return into libjpeg.
[[noreturn]] void ExitToGuard(j_common_ptr info) { std::longjmp(SessionOf(info)->jump, 1); }

// Warnings and trace messages are ignored, and nothing is printed.
void IgnoreMessage(j_common_ptr, int) {}
void IgnoreOutput(j_common_ptr) {}

void LimitScans(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->progressive_mode && decompress->input_scan_number > kMaxJpegScans) {
        SessionOf(info)->too_many_scans = true;
        ExitToGuard(info);
    }
}

// The one place that calls setjmp. Returns false when libjpeg stopped with a fatal error.
bool RunGuarded(DecodeSession* session, void (*step)(DecodeSession*)) {
    if (setjmp(session->jump) != 0) {
        return false;
    }
    step(session);
    return true;
}

void CreateAndReadHeader(DecodeSession* session) {
    jpeg_create_decompress(&session->info);
    session->created = true;
    session->info.mem->max_memory_to_use = kMaxJpegWorkingMemory;
    session->info.progress = &session->progress;
    jpeg_mem_src(&session->info, session->data, static_cast<unsigned long>(session->size));
    jpeg_read_header(&session->info, TRUE);
}

void DecodeRows(DecodeSession* session) {
    jpeg_decompress_struct* info = &session->info;
    info->out_color_space = JCS_EXT_BGRX;  // straight into our XRGB pixels, grey included
    jpeg_start_decompress(info);
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(session->pixels +
                                                  std::size_t(info->output_scanline) *
                                                      info->output_width);
        jpeg_read_scanlines(info, &row, 1);
        session->rows_done = int(info->output_scanline);
    }
    jpeg_finish_decompress(info);
}

// Owns the session and destroys the decompressor whatever happens.
class Decompressor {
public:
    explicit Decompressor(std::span<const std::uint8_t> data) : session_{} {
        session_.info.err = jpeg_std_error(&session_.errors);
        session_.errors.error_exit = ExitToGuard;
        session_.errors.emit_message = IgnoreMessage;
        session_.errors.output_message = IgnoreOutput;
        session_.progress.progress_monitor = LimitScans;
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
        if (session_.too_many_scans) {
            return JpegError(0, "JPEG picture has more than " + std::to_string(kMaxJpegScans) +
                                    " scans");
        }
        return JpegError(session_.errors.msg_code);
    }

    JpegHeader ReadHeader() {
        if (!RunGuarded(&session_, CreateAndReadHeader)) {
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

DecodedJpeg DecodeJpeg(std::span<const std::uint8_t> data) {
    DecodedJpeg result;
    Decompressor decompressor(data);
    JpegHeader header;
    try {
        header = decompressor.ReadHeader();
    } catch (const JpegError& error) {
        result.error = error;
        return result;
    }
    if (std::int64_t(header.width) * header.height > kMaxJpegPixels) {
        result.error = JpegError(0, "JPEG picture too large (" + std::to_string(header.width) +
                                        " x " + std::to_string(header.height) +
                                        " pixels; the limit is 100 megapixels)");
        return result;
    }
    result.bitmap = Bitmap(header.width, header.height, 0);
    decompressor.session()->pixels = result.bitmap.pixels.data();
    if (!RunGuarded(decompressor.session(), DecodeRows)) {
        result.error = decompressor.LastError();
    }
    return result;
}

}  // namespace platform
