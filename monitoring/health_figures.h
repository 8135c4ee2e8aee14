#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pixels/geometry.h"

namespace monitoring {

enum class ScreenActivity { Slides, Text, Announcing };

// What became of the requests of one request file.
struct RequestFigures {
    std::uint64_t taken = 0;
    std::uint64_t set_aside = 0;
    std::uint64_t kept = 0;  // taken, but the folder kept the file: outcome "undeletable"
};

// The program's health as a monitoring system reads it. Times are seconds since 1970 UTC;
// zero where the thing has not happened yet.
struct HealthFigures {
    std::string version;
    double start_time = 0;
    double last_frame_time = 0;
    double last_loop_wakeup_time = 0;
    ScreenActivity activity = ScreenActivity::Slides;
    bool asleep_on_schedule = false;
    std::uint64_t frames_presented = 0;
    std::uint64_t slides_shown = 0;
    std::uint64_t slide_load_errors = 0;
    std::uint64_t slides_in_rotation = 0;
    // Slides skipped at their turns (slides that follow their folder), by cause ("gone",
    // "being_written", "not_jpeg", "cut_short", "unreadable"), every cause listed.
    std::vector<std::pair<std::string, std::uint64_t>> slides_skipped;
    RequestFigures board_requests;
    RequestFigures call_requests;
    std::uint64_t sounds_played = 0;
    std::uint64_t sound_failures = 0;
    bool sound_device_up = true;
    // The screen: an output connected and lit, and its size.
    bool screen_lit = true;
    pixels::Size screen_size;
    std::uint64_t error_reports = 0;
    std::uint64_t slide_decodes = 0;
    double slide_decode_seconds = 0;
};

// The figures in Prometheus' text format (version 0.0.4), as node_exporter's textfile
// collector reads it: every metric with HELP and TYPE, names prefixed "infoscreen_", base
// units, counters ending in "_total".
std::string MetricsText(const HealthFigures& figures);

}  // namespace monitoring
