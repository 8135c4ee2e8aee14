// One piece of the display's work on a slide, done N times over, for counting instructions on
// another processor under qemu-user (bench/pi_estimate.sh): N turns counted less none counted
// is N turns' work, the start-up aside.
//   pi_work new SCREEN FILE N    a slide met for the first time: the picture worker's part
//                                (read the file, read its header, decode and resample it for
//                                the slide view) into fresh memory, as for a slide the cache
//                                then keeps
//   pi_work again SCREEN FILE N  a kept slide shown again: taken from the cache of decoded
//                                slides and drawn into the window's pixels
// SCREEN is WIDTHxHEIGHT; the slide view is the one the start-up lays out on it (40 pixels
// narrower, 90 lower).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/jpeg/jpeg_decoder.h"
#include "platform/system/memory.h"
#include "platform/system/open_file.h"
#include "toolkit/canvas.h"
#include "toolkit/image.h"
#include "toolkit/picture_cache.h"
#include "toolkit/picture_worker.h"

namespace {

void NewSlide(const std::string& path, pixels::Size view, int turns) {
    std::vector<std::uint8_t> bytes;
    std::vector<pixels::Bitmap> kept;
    for (int turn = 0; turn < turns; ++turn) {
        platform::OpenFile file(path, toolkit::kPictureLimit, platform::WriterCheck::Lease);
        file.ReadAll(bytes);
        platform::ReadJpegHeader(bytes);
        kept.push_back(platform::DecodeJpeg(bytes, view).bitmap);
    }
}

// As the rotation meets a kept slide: the picture on screen goes into the cache and the kept
// one comes out of it (its file looked at, unchanged), then the view is drawn. Two copies of
// the file take turns, both decoded for the view before the turns counted.
void KeptSlide(const std::string& path, pixels::Size screen, pixels::Size view, int turns) {
    const std::string paths[2] = {path, path + ".again.jpg"};
    std::filesystem::copy_file(paths[0], paths[1],
                               std::filesystem::copy_options::overwrite_existing);
    toolkit::PictureWorker worker;
    toolkit::PictureCache cache(std::size_t(256) << 20);
    toolkit::Image image;
    image.SetBounds(0, 0, view.width, view.height);
    for (const std::string& each : paths) {
        worker.Prepare(each, view);
        worker.WaitIdle();
        image.LoadFromFile(each, &worker, &cache);
    }
    pixels::Bitmap window(screen.width, screen.height);
    for (int turn = 0; turn < turns; ++turn) {
        image.LoadFromFile(paths[turn % 2], &worker, &cache);
        toolkit::Canvas canvas(window);
        toolkit::PaintErrors errors;
        image.PaintTree(canvas, errors);
    }
    std::filesystem::remove(paths[1]);
}

}  // namespace

int main(int argc, char** argv) {
    pixels::Size screen;
    if (argc != 5 || std::sscanf(argv[2], "%dx%d", &screen.width, &screen.height) != 2) {
        std::fprintf(stderr, "usage: pi_work new|again WIDTHxHEIGHT FILE TURNS\n");
        return 2;
    }
    platform::KeepFreedMemoryForReuse();
    const pixels::Size view{screen.width - 40, screen.height - 90};
    const std::string what = argv[1];
    const int turns = std::atoi(argv[4]);
    if (what == "new") {
        NewSlide(argv[3], view, turns);
    } else {
        KeptSlide(argv[3], screen, view, turns);
    }
    return 0;
}
