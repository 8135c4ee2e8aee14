#include "platform/jpeg/jpeg_encoder.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/jpeg/jpeg_guard.h"

namespace platform {
namespace {

// What must survive a longjmp out of libjpeg; no object with a destructor is alive across it.
struct EncodeSession {
    jpeg_compress_struct info;
    JpegGuard guard;
    const pixels::Bitmap* bitmap;
    int quality;
    unsigned char* output;
    unsigned long output_size;
    bool created;
};

void Compress(EncodeSession* session) {
    jpeg_compress_struct& info = session->info;
    jpeg_create_compress(&info);
    session->created = true;
    jpeg_mem_dest(&info, &session->output, &session->output_size);
    info.image_width = JDIMENSION(session->bitmap->width);
    info.image_height = JDIMENSION(session->bitmap->height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;  // our XRGB pixels as they lie in memory
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, session->quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const std::uint32_t* row =
            session->bitmap->pixels.data() + std::size_t(info.next_scanline) * info.image_width;
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(row))};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const pixels::Bitmap& bitmap, int quality) {
    if (bitmap.width <= 0 || bitmap.height <= 0) {
        throw std::runtime_error("cannot encode an empty picture");
    }
    EncodeSession session{};
    session.bitmap = &bitmap;
    session.quality = quality;
    session.info.err = InstallJpegGuard(session.guard);
    const bool done = RunJpegGuarded(session.guard, &session, Compress);
    if (session.created) {
        jpeg_destroy_compress(&session.info);
    }
    std::vector<std::uint8_t> bytes;
    if (done) {
        bytes.assign(session.output, session.output + session.output_size);
    }
    // jpeg_mem_dest's buffer is the caller's to free, whether or not the encode finished.
    std::free(session.output);
    if (!done) {
        throw std::runtime_error("cannot encode the picture as JPEG");
    }
    return bytes;
}

}  // namespace platform
