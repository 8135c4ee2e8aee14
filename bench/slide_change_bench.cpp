// The slide change, on photo-like pictures of 1920x1080 and 6000x4000 (baseline and
// progressive) and 4000x3000 (baseline), in 4:2:0 and in 4:4:4 (full chroma, quality 90, as
// design tools export slides), for the 1880x990 slide view of a 1920x1080 screen:
//   PreparedTurn: the UI thread's part when the worker has prepared the slide: open the file,
//                 check it is unchanged, take the pixels, draw them.
//   AgainstFloor: in turn, the floor (libjpeg's own DCT-scaled decode of the same file already
//                 in memory, at the same scale, rows into a warm buffer, nothing else), the
//                 worker's part (read the file into its kept buffer, read the header, decode
//                 and resample into a reused bitmap), the worker's part into fresh memory (as
//                 for a slide the cache then keeps: every page is faulted in anew), and the
//                 cold turn (the UI thread doing it all, as when the file changed since it
//                 was prepared).
//   Filter:       the resampler alone on the rows that libjpeg gives at that scale.
//   CopyFloor:    what showing a kept slide cannot cost less than: its pixels copied once into
//                 the screen, from 8 kept slides in turn, a second apart (as the program
//                 meets them: nothing of them is left in the processor's caches).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

#include <jpeglib.h>
#include <sys/mman.h>
#include <unistd.h>

#include "pixels/resampler.h"
#include "platform/jpeg/jpeg_decoder.h"
#include "platform/system/files.h"
#include "platform/system/memory.h"
#include "platform/system/open_file.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"
#include "toolkit/canvas.h"
#include "toolkit/image.h"
#include "toolkit/picture_worker.h"

namespace {

constexpr pixels::Size kView{1880, 990};

// Photo-like: smooth shapes of several sizes with grain, about 2.5 bits a pixel at quality 85
// (a gradient compresses to under one bit and would flatter every decoder).
pixels::Color PhotoPixel(int x, int y) {
    const double u = x * 0.0021, v = y * 0.0027;
    const double shape = std::sin(u * 3.1 + std::sin(v * 2.3)) + 0.5 * std::sin(u * 11 - v * 7);
    const unsigned hash = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
    const int grain = int((hash >> 7) % 41) - 20;
    auto channel = [&](double base, double amount) {
        return pixels::Color(std::clamp(int(base + amount * shape) + grain, 0, 255));
    };
    return channel(120, 70) << 16 | channel(110, 50) << 8 | channel(90, 60);
}

const std::string& PictureFile(int width, int height, bool progressive, bool full_chroma,
                               int copy = 0) {
    static std::map<std::tuple<int, int, bool, bool, int>, std::string> files;
    auto key = std::make_tuple(width, height, progressive, full_chroma, copy);
    auto it = files.find(key);
    if (it == files.end()) {
        std::string path = "/tmp/infoscreen-bench-" + std::to_string(width) + "x" +
                           std::to_string(height) + (progressive ? "p" : "b") +
                           (full_chroma ? "444-" : "") + std::to_string(copy) + ".jpg";
        if (copy > 0) {
            testing_support::WriteFile(path, testing_support::ReadFile(PictureFile(
                                                 width, height, progressive, full_chroma, 0)));
        } else {
            using testing_support::JpegKind;
            const JpegKind kind =
                full_chroma ? (progressive ? JpegKind::Progressive444 : JpegKind::Baseline444)
                            : (progressive ? JpegKind::Progressive : JpegKind::Baseline);
            testing_support::WriteFile(
                path,
                testing_support::MakeJpeg(width, height, PhotoPixel, kind, full_chroma ? 90 : 85));
        }
        it = files.emplace(key, path).first;
    }
    return it->second;
}

const std::string& Picture(const benchmark::State& state, int copy = 0) {
    return PictureFile(int(state.range(0)), int(state.range(1)), state.range(2) != 0,
                       state.range(3) != 0, copy);
}

void Label(benchmark::State& state) {
    const std::string file = testing_support::ReadFile(Picture(state));
    state.SetLabel(
        std::string(state.range(2) ? "progressive" : "baseline") +
        (state.range(3) ? " 4:4:4" : " 4:2:0") + ", " +
        std::to_string(file.size() * 8.0 / (state.range(0) * state.range(1))).substr(0, 4) +
        " bit/px");
}

// The slide view on a 1920x1080 screen, and the drawing of a frame.
struct SlideView {
    toolkit::Image view;
    pixels::Bitmap screen{1920, 1080};
    SlideView() { view.SetBounds(0, 0, kView.width, kView.height); }
    void Draw() {
        toolkit::Canvas canvas(screen);
        toolkit::PaintErrors errors;
        view.PaintTree(canvas, errors);
        benchmark::DoNotOptimize(screen.pixels.data());
    }
};

void PreparedTurn(benchmark::State& state) {
    // Two copies, so that no turn finds the file of the picture on screen.
    const std::string paths[2] = {Picture(state, 1), Picture(state, 2)};
    toolkit::PictureWorker worker;
    SlideView slide;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string& path = paths[turn++ % 2];
        worker.Prepare(path, kView);
        worker.WaitIdle();
        state.ResumeTiming();
        slide.view.LoadFromFile(path, &worker);
        slide.Draw();
    }
    Label(state);
}

// The worker's part: read the file into its kept buffer, read the header, decode and resample
// into a reused bitmap.
struct WorkerDecode {
    std::vector<std::uint8_t> bytes;
    pixels::Bitmap bitmap;
    // New pages each time, as for a slide that the cache then keeps (the memory the program
    // frees stays with it, so a bitmap freed and taken again would not show this): the pages
    // are handed back to the system first, and the decode faults each in afresh.
    bool fresh = false;
    void operator()(const std::string& path) {
        if (fresh && !bitmap.pixels.empty()) {
            const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
            const auto begin = (std::uintptr_t(bitmap.pixels.data()) + page - 1) & ~(page - 1);
            const auto end =
                std::uintptr_t(bitmap.pixels.data() + bitmap.pixels.size()) & ~(page - 1);
            if (end > begin) {
                madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
            }
        }
        platform::OpenFile file(path, toolkit::kPictureLimit, platform::WriterCheck::Lease);
        file.ReadAll(bytes);
        platform::ReadJpegHeader(bytes);
        platform::DecodedJpeg decoded =
            platform::DecodeJpeg(bytes, kView, nullptr, std::move(bitmap));
        bitmap = std::move(decoded.bitmap);
        benchmark::DoNotOptimize(bitmap.pixels.data());
    }
};

// libjpeg alone, the file in memory, at the same DCT scale, into a warm row buffer.
struct LibjpegScaledDecode {
    std::vector<unsigned char> row;
    void operator()(const std::string& file) {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGRX;
        info.scale_denom = 8;
        for (info.scale_num = 1; info.scale_num <= 8; ++info.scale_num) {
            jpeg_calc_output_dimensions(&info);
            if (int(info.output_width) >= kView.width && int(info.output_height) >= kView.height) {
                break;
            }
        }
        jpeg_start_decompress(&info);
        row.resize(std::size_t(info.output_width) * 4);
        JSAMPROW rows[1] = {row.data()};
        while (info.output_scanline < info.output_height) {
            jpeg_read_scanlines(&info, rows, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(row.data());
    }
};

double ThreadMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The floor, the worker and the cold turn one after the other in every iteration, so that a
// machine that speeds up or slows down during the run moves all three alike: CPU time of each,
// and the worker's and the cold turn's over the floor.
void AgainstFloor(benchmark::State& state) {
    const std::string file = testing_support::ReadFile(Picture(state));
    // Two copies for the cold turn, so that no turn finds the file of the picture on screen.
    const std::string paths[2] = {Picture(state, 1), Picture(state, 2)};
    LibjpegScaledDecode floor;
    WorkerDecode worker;
    WorkerDecode fresh_worker;
    fresh_worker.fresh = true;
    SlideView slide;
    // Once untimed, so that every buffer is warm.
    floor(file);
    worker(Picture(state));
    fresh_worker(Picture(state));
    slide.view.LoadFromFile(paths[1]);
    double floor_ms = 0, worker_ms = 0, fresh_ms = 0, cold_ms = 0;
    int turn = 0;
    for (auto _ : state) {
        const double start = ThreadMilliseconds();
        floor(file);
        const double floor_done = ThreadMilliseconds();
        worker(Picture(state));
        const double worker_done = ThreadMilliseconds();
        fresh_worker(Picture(state));
        const double fresh_done = ThreadMilliseconds();
        slide.view.LoadFromFile(paths[turn++ % 2]);
        slide.Draw();
        const double cold_done = ThreadMilliseconds();
        floor_ms += floor_done - start;
        worker_ms += worker_done - floor_done;
        fresh_ms += fresh_done - worker_done;
        cold_ms += cold_done - fresh_done;
    }
    const double n = double(state.iterations());
    state.counters["floor_ms"] = floor_ms / n;
    state.counters["worker_ms"] = worker_ms / n;
    state.counters["fresh_ms"] = fresh_ms / n;
    state.counters["cold_ms"] = cold_ms / n;
    state.counters["worker/floor"] = worker_ms / floor_ms;
    state.counters["fresh/floor"] = fresh_ms / floor_ms;
    state.counters["cold/floor"] = cold_ms / floor_ms;
    Label(state);
}

void Filter(benchmark::State& state) {
    // Rows of the size that libjpeg gives at the scale it is asked for (their content does not
    // change the work).
    pixels::Size scaled;
    for (int scale = 1; scale <= 8; ++scale) {
        scaled = {(int(state.range(0)) * scale + 7) / 8, (int(state.range(1)) * scale + 7) / 8};
        if (scaled.width >= kView.width && scaled.height >= kView.height) {
            break;
        }
    }
    pixels::Bitmap source(scaled.width, scaled.height);
    pixels::Bitmap out(kView.width, kView.height);
    for (auto _ : state) {
        pixels::Resampler resampler(scaled.width, scaled.height, kView.width, kView.height,
                                    out.pixels.data());
        for (int y = 0; y < scaled.height; ++y) {
            resampler.AddRow(source.Row(y));
        }
        benchmark::DoNotOptimize(out.pixels.data());
    }
}

void CopyFloor(benchmark::State& state) {
    const std::vector<pixels::Bitmap> kept(8, pixels::Bitmap(kView.width, kView.height, 0x808080));
    pixels::Bitmap screen(1920, 1080);
    // A second passes between two turns, in which the window system reads the screen and the
    // rest of the machine runs. Filling the caches with other data from this thread instead
    // left the copy a third cheaper than in the running program (1.3 against 2.3 ms): only a
    // real pause leaves the pixels, and what finds them, as cold as the program meets them.
    std::size_t turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::sleep(1);
        state.ResumeTiming();
        const pixels::Bitmap& slide = kept[turn++ % kept.size()];
        for (int y = 0; y < slide.height; ++y) {
            std::copy_n(slide.Row(y), slide.width, screen.Row(y));
        }
        benchmark::DoNotOptimize(screen.pixels.data());
    }
}

void Pictures(benchmark::internal::Benchmark* bench) {
    for (int full_chroma : {0, 1}) {
        bench->Args({1920, 1080, 0, full_chroma})->Args({1920, 1080, 1, full_chroma});
        bench->Args({4000, 3000, 0, full_chroma});
        bench->Args({6000, 4000, 0, full_chroma})->Args({6000, 4000, 1, full_chroma});
    }
    bench->Unit(benchmark::kMillisecond);
}

void Sizes(benchmark::internal::Benchmark* bench) {
    Pictures(bench);
    bench->MinTime(1.0);
}

// Each turn waits, untimed, for the worker to prepare the slide: a fixed count keeps it short.
BENCHMARK(PreparedTurn)->Apply(Pictures)->Iterations(30);
BENCHMARK(AgainstFloor)->Apply(Sizes);
BENCHMARK(Filter)->Apply(Sizes);
BENCHMARK(CopyFloor)->Unit(benchmark::kMillisecond)->Iterations(16);

}  // namespace

// Memory as the program keeps it.
int main(int argc, char** argv) {
    platform::KeepFreedMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
