#include "pixels/axis_taps.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pixels {
namespace {

// The exact share of each source pixel in output pixel i, from the first pixel it touches.
void ExactTaps(int source, int out, int i, std::vector<std::pair<int, double>>& taps) {
    taps.clear();
    if (out <= source) {
        // Output pixel i covers [i, i + 1) * source / out of the source.
        const double begin = double(i) * source / out;
        const double end = double(i + 1) * source / out;
        const int last = std::min(source - 1, int(std::ceil(end)) - 1);
        for (int j = int(begin); j <= last; ++j) {
            const double overlap = std::min(end, double(j + 1)) - std::max(begin, double(j));
            taps.emplace_back(j, overlap * out / source);
        }
    } else {
        const double centre = std::clamp((i + 0.5) * source / out - 0.5, 0.0, double(source - 1));
        const int j = std::min(int(centre), source - 1);
        taps.emplace_back(j, 1 - (centre - j));
        if (j + 1 < source) {
            taps.emplace_back(j + 1, centre - j);
        }
    }
}

// The shares in 128ths, rounded along their running sum, appended to `rounded`: they add up
// to exactly 128 and none is off by a whole 128th. Zero shares at either end are dropped.
void RoundTaps(const std::vector<std::pair<int, double>>& exact,
               std::vector<std::pair<int, int>>& rounded) {
    const std::size_t start = rounded.size();
    double running = 0;
    int given = 0;
    for (std::size_t k = 0; k < exact.size(); ++k) {
        running += exact[k].second;
        const int upto =
            k + 1 == exact.size() ? kWeightOne : int(std::lround(running * kWeightOne));
        if (upto > given || rounded.size() > start) {
            rounded.emplace_back(exact[k].first, upto - given);
        }
        given = upto;
    }
    while (rounded.back().second == 0) {
        rounded.pop_back();
    }
}

}  // namespace

AxisTaps MakeAxisTaps(int source, int out) {
    AxisTaps axis;
    axis.identity = source == out;
    // Every output pixel's taps one after the other, from starts[i].
    std::vector<std::pair<int, double>> exact;
    std::vector<std::pair<int, int>> rounded;
    std::vector<std::size_t> starts(static_cast<std::size_t>(out) + 1);
    for (int i = 0; i < out; ++i) {
        starts[std::size_t(i)] = rounded.size();
        ExactTaps(source, out, i, exact);
        RoundTaps(exact, rounded);
        const int count = int(rounded.size() - starts[std::size_t(i)]);
        axis.span = std::max(axis.span, count);
        axis.pairs = std::max(axis.pairs, (count + 1) / 2);
    }
    starts[std::size_t(out)] = rounded.size();
    axis.taps.resize(std::size_t(out) * std::size_t(axis.pairs));
    for (int i = 0; i < out; ++i) {
        const std::pair<int, int>* taps = rounded.data() + starts[std::size_t(i)];
        const std::size_t count = starts[std::size_t(i) + 1] - starts[std::size_t(i)];
        TapPair* pairs = axis.taps.data() + std::size_t(i) * std::size_t(axis.pairs);
        for (int p = 0; p < axis.pairs; ++p) {
            // Unused pairs weigh nothing; they point where a used one would, within the source.
            pairs[p].first = pairs[p].second = std::min(taps[0].first + 2 * p, source - 1);
        }
        if (count == 1) {
            pairs[0].first_weight = pairs[0].second_weight = kWeightOne / 2;
            continue;
        }
        for (std::size_t k = 0; k < count; ++k) {
            TapPair& pair = pairs[k / 2];
            if (k % 2 == 0) {
                pair.first = pair.second = taps[k].first;
                pair.first_weight = std::int8_t(taps[k].second);
            } else {
                pair.second = taps[k].first;
                pair.second_weight = std::int8_t(taps[k].second);
            }
        }
    }
    return axis;
}

int UsedPairs(const TapPair* pairs, int count) {
    int used = 0;
    while (used < count && pairs[used].first_weight + pairs[used].second_weight > 0) {
        ++used;
    }
    return used;
}

}  // namespace pixels
