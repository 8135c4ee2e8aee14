// Reads what SDL's disk audio driver wrote (signed 16-bit stereo at 44100 Hz) and prints each
// stretch of sound as "start_ms end_ms frequency_hz", the frequency from zero crossings.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: audio_segments FILE\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<std::int16_t> left;
    std::int16_t frame[2];
    while (std::fread(frame, sizeof frame, 1, file) == 1) {
        left.push_back(frame[0]);
    }
    std::fclose(file);
    constexpr int kRate = 44100;
    constexpr int kWindow = kRate / 200;  // 5 ms
    constexpr double kThreshold = 300.0;
    bool in_sound = false;
    std::size_t start = 0;
    int crossings = 0;
    // The frequency is counted between the first and the last zero crossing of the stretch:
    // its quiet edges would make it read low.
    std::size_t first_crossing = 0;
    std::size_t last_crossing = 0;
    auto print = [&](std::size_t end) {
        const double seconds = double(last_crossing - first_crossing) / kRate;
        const double frequency = crossings > 1 && seconds > 0 ? (crossings - 1) / 2.0 / seconds : 0;
        std::printf("%ld %ld %.0f\n", long(start * 1000 / kRate), long(end * 1000 / kRate),
                    frequency);
    };
    for (std::size_t at = 0; at + kWindow <= left.size(); at += kWindow) {
        double energy = 0;
        for (std::size_t i = at; i < at + kWindow; ++i) {
            energy += double(left[i]) * left[i];
        }
        bool loud = std::sqrt(energy / kWindow) > kThreshold;
        if (loud && !in_sound) {
            in_sound = true;
            start = at;
            crossings = 0;
        } else if (!loud && in_sound) {
            in_sound = false;
            print(at);
        }
        if (in_sound) {
            for (std::size_t i = std::max<std::size_t>(at, 1); i < at + kWindow; ++i) {
                if ((left[i - 1] < 0) != (left[i] < 0)) {
                    if (crossings++ == 0) {
                        first_crossing = i;
                    }
                    last_crossing = i;
                }
            }
        }
    }
    if (in_sound) {
        print(left.size());
    }
    return 0;
}
