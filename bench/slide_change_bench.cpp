// The full slide change (read the file, read the header, decode, scale to a 1920x1080 view)
// against libjpeg's plain full-size decode of the same file, the floor for any full decode.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include <jpeglib.h>

#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"
#include "toolkit/canvas.h"
#include "toolkit/picture.h"

namespace {

// A photo-like picture: smooth gradients with some texture, so the coder has real work.
const std::string& PictureFile(int width, int height) {
    static std::map<std::pair<int, int>, std::string> files;
    auto key = std::make_pair(width, height);
    auto it = files.find(key);
    if (it == files.end()) {
        std::string path = "/tmp/infoscreen-bench-" + std::to_string(width) + "x" +
                           std::to_string(height) + ".jpg";
        testing_support::WriteFile(path, testing_support::MakeJpeg(
                                             width, height,
                                             [width, height](int x, int y) {
                                                 unsigned r = unsigned(x * 255 / width);
                                                 unsigned g = unsigned(y * 255 / height);
                                                 unsigned b = unsigned((x * 7 + y * 13) % 64 + 96);
                                                 return (r << 16) | (g << 8) | b;
                                             },
                                             testing_support::JpegKind::Baseline, 85));
        it = files.emplace(key, path).first;
    }
    return it->second;
}

void SlideChange(benchmark::State& state) {
    const std::string& path = PictureFile(int(state.range(0)), int(state.range(1)));
    platform::Bitmap screen(1920, 1080);
    for (auto _ : state) {
        auto picture = toolkit::Picture::LoadFromFile(path);
        picture->Decode({1880, 990});
        toolkit::Canvas canvas(screen);
        canvas.StretchDraw(*picture->Pixels(), {20, 40, 1880, 990});
        benchmark::DoNotOptimize(screen.pixels.data());
    }
}

// libjpeg alone: the file already in memory, decoded at full size to RGB, nothing else.
void PlainLibjpegDecode(benchmark::State& state) {
    std::string file =
        testing_support::ReadFile(PictureFile(int(state.range(0)), int(state.range(1))));
    std::vector<unsigned char> row;
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        row.resize(std::size_t(info.output_width) * info.output_components);
        JSAMPROW rows[1] = {row.data()};
        while (info.output_scanline < info.output_height) {
            jpeg_read_scanlines(&info, rows, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(row.data());
    }
}

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Args({1920, 1080})->Args({4000, 3000})->Args({6000, 4000});
    bench->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

BENCHMARK(SlideChange)->Apply(Sizes);
BENCHMARK(PlainLibjpegDecode)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
