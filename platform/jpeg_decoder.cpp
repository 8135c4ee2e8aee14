#include "platform/jpeg_decoder.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

// Our error codes are libjpeg 6b's (those that the reports show): make sure the library is one.
static_assert(JPEG_LIB_VERSION == 62 && JERR_INPUT_EMPTY == 42 && JERR_NO_SOI == 53,
              "libjpeg with the 6b API and message numbering is needed");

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
    // Scaling as the rows come: a row of the picture, the output, and the source column of
    // each output column.
    std::uint32_t* row;
    std::uint32_t* pixels;
    const int* source_column;
    // The same mapping as runs of consecutive columns, where that is shorter (pictures a
    // little larger than the view); null otherwise.
    const int* runs;  // triples: output column, source column, length
    int run_count;
    int out_width;
    int out_height;
    int next_out_row;
    int rows_done;
};

DecodeSession* SessionOf(j_common_ptr info) {
    return reinterpret_cast<DecodeSession*>(reinterpret_cast<char*>(info) -
                                            offsetof(DecodeSession, info));
}

// libjpeg's fatal error: never return into libjpeg.
[[noreturn]] void ExitToGuard(j_common_ptr info) {
    std::longjmp(SessionOf(info)->jump, 1);
}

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
    const long height = long(info->output_height);
    while (info->output_scanline < info->output_height) {
        const long source_row = long(info->output_scanline);
        JSAMPROW row = reinterpret_cast<JSAMPROW>(session->row);
        jpeg_read_scanlines(info, &row, 1);
        // Every output row whose nearest source row this is.
        while (session->next_out_row < session->out_height &&
               long(session->next_out_row) * height / session->out_height == source_row) {
            std::uint32_t* out =
                session->pixels + std::size_t(session->next_out_row) * session->out_width;
            if (session->runs != nullptr) {
                for (int r = 0; r < session->run_count; ++r) {
                    const int* run = session->runs + 3 * r;
                    std::memcpy(out + run[0], session->row + run[1],
                                std::size_t(run[2]) * sizeof(std::uint32_t));
                }
            } else {
                for (int x = 0; x < session->out_width; ++x) {
                    out[x] = session->row[session->source_column[x]];
                }
            }
            ++session->next_out_row;
        }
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
            return JpegError(
                0, "JPEG picture has more than " + std::to_string(kMaxJpegScans) + " scans");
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

DecodedJpeg DecodeJpeg(std::span<const std::uint8_t> data, std::optional<Size> size) {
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
    const Size out = size.value_or(Size{header.width, header.height});
    if (out.width <= 0 || out.height <= 0) {
        return result;
    }
    result.bitmap = Bitmap(out.width, out.height, Bitmap::Uninitialised{});
    std::vector<std::uint32_t> row(std::size_t(header.width));
    std::vector<int> source_column(std::size_t(out.width));
    for (int x = 0; x < out.width; ++x) {
        source_column[std::size_t(x)] = int(std::int64_t(x) * header.width / out.width);
    }
    std::vector<int> runs;
    for (int x = 0; x < out.width; ++x) {
        if (x > 0 && source_column[std::size_t(x)] == source_column[std::size_t(x) - 1] + 1) {
            ++runs.back();
        } else {
            runs.insert(runs.end(), {x, source_column[std::size_t(x)], 1});
        }
    }
    DecodeSession* session = decompressor.session();
    if (runs.size() / 3 * 8 <= std::size_t(out.width)) {
        session->runs = runs.data();
        session->run_count = int(runs.size() / 3);
    }
    session->row = row.data();
    session->pixels = result.bitmap.pixels.data();
    session->source_column = source_column.data();
    session->out_width = out.width;
    session->out_height = out.height;
    if (!RunGuarded(session, DecodeRows)) {
        result.error = decompressor.LastError();
    }
    result.rows_decoded = session->rows_done;
    // Rows that the data never reached are black.
    std::fill(result.bitmap.pixels.begin() + std::ptrdiff_t(session->next_out_row) * out.width,
              result.bitmap.pixels.end(), 0u);
    return result;
}

}  // namespace platform
