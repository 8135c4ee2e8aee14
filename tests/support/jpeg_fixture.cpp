/*
 * Builds JPEG files in memory from a function that gives each pixel's colour, and compares colours
 * loosely, since JPEG compression does not keep them exact. The libjpeg calls depend on their
 * order: input format, defaults, quality, sampling and scan layout, then the rows.
 */
#include "tests/support/jpeg_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace testing_support {

std::string MakeJpeg(int width, int height, const std::function<pixels::Color(int, int)>& pixel,
                     JpegKind kind, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output itself and leaves it to the caller, hence
    // the copy into a string and the free() at the end.
    jpeg_mem_dest(&info, &buffer, &size);
    const bool grey = kind == JpegKind::Greyscale;
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Derives its values from the colour space set above and overwrites earlier choices, so
    // quality, sampling and scans have to follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (kind == JpegKind::Baseline444 || kind == JpegKind::Progressive444) {
        // Equal factors store colour at full resolution; the default for colour images halves it
        // in both directions.
        for (int component = 0; component < 3; ++component) {
            info.comp_info[component].h_samp_factor = 1;
            info.comp_info[component].v_samp_factor = 1;
        }
    }
    // Declared out here because libjpeg keeps only a pointer to the scans, which must stay valid
    // until compression is finished.
    std::vector<jpeg_scan_info> scans;
    if (kind == JpegKind::Progressive || kind == JpegKind::Progressive444) {
        jpeg_simple_progression(&info);
    } else if (kind == JpegKind::ManyScans) {
        // One scan holds the DC coefficients of all three components, then each AC coefficient of
        // each component gets its own: 1 + 3 * 63 = 190 scans.
        scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
        for (int component = 0; component < 3; ++component) {
            for (int k = 1; k < 64; ++k) {
                scans.push_back({1, {component, 0, 0, 0}, k, k, 0, 0});
            }
        }
        info.scan_info = scans.data();
        info.num_scans = int(scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * (grey ? 1 : 3));
    while (info.next_scanline < info.image_height) {
        int y = int(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            pixels::Color c = pixel(x, y);
            if (grey) {
                // Grey takes the green channel alone: 0x336699 becomes 0x66.
                row[std::size_t(x)] = (c >> 8) & 0xFF;
            } else {
                row[std::size_t(x) * 3] = (c >> 16) & 0xFF;
                row[std::size_t(x) * 3 + 1] = (c >> 8) & 0xFF;
                row[std::size_t(x) * 3 + 2] = c & 0xFF;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string result(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return result;
}

bool Near(pixels::Color a, pixels::Color b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        // Subtracted as signed integers, so a darker first colour gives a negative difference
        // instead of wrapping. A difference equal to the tolerance still passes.
        int da = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (da > tolerance || da < -tolerance) {
            return false;
        }
    }
    return true;
}

}  // namespace testing_support
