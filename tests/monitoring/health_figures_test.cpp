/*
 * Checks the Prometheus text that MetricsText makes from a HealthFigures. The first test fills in
 * the figures, looks for exact sample lines, then reads the whole text once more to check its
 * form, which also covers series not listed by name. The second test checks the escaping of a
 * label value.
 */
#include "monitoring/health_figures.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace monitoring {
namespace {

TEST(MetricsText, EverySeriesWithItsValueAndType) {
    HealthFigures figures;
    figures.version = "1.2.3";
    // Ten digits before the point and a fraction after it: a stream's default precision of six
    // digits would print 1.79735e+09 and fail the lines below.
    figures.start_time = 1797350000.25;
    figures.last_frame_time = 1797350123.456;
    figures.activity = ScreenActivity::Announcing;
    figures.asleep_on_schedule = true;
    figures.frames_presented = 7;
    // In the order taken, set aside, undeletable. The three numbers differ, so a mix-up of the
    // outcomes would show.
    figures.board_requests = {3, 1, 2};
    figures.call_requests = {4, 0, 0};
    figures.sounds_played = 9;
    figures.sound_failures = 4;
    figures.sound_device_up = false;
    figures.screen_lit = false;
    figures.screen_size = {3840, 2160};
    // These two figures come out as one family: the number of decodes as its _count, their seconds
    // as its _sum.
    figures.slide_decodes = 2;
    figures.slide_decode_seconds = 0.065;
    const std::string text = MetricsText(figures);
    for (const char* line : {
             "infoscreen_build_info{version=\"1.2.3\"} 1",
             "infoscreen_start_time_seconds 1797350000.25",
             "infoscreen_last_frame_timestamp_seconds 1797350123.456",
             "infoscreen_last_loop_wakeup_timestamp_seconds 0",
             "infoscreen_mode{mode=\"slides\"} 0",
             "infoscreen_mode{mode=\"announcing\"} 1",
             "infoscreen_asleep 1",
             "infoscreen_frames_presented_total 7",
             "infoscreen_requests_total{file=\"board\",outcome=\"taken\"} 3",
             "infoscreen_requests_total{file=\"board\",outcome=\"set_aside\"} 1",
             "infoscreen_requests_total{file=\"board\",outcome=\"undeletable\"} 2",
             "infoscreen_requests_total{file=\"call\",outcome=\"taken\"} 4",
             "infoscreen_sounds_played_total 9",
             "infoscreen_sound_failures_total 4",
             "infoscreen_sound_device_up 0",
             "infoscreen_screen_connected 0",
             "infoscreen_screen_width_pixels 3840",
             "infoscreen_screen_height_pixels 2160",
             "infoscreen_slide_decode_seconds_sum 0.065",
             "infoscreen_slide_decode_seconds_count 2",
         }) {
        // The newlines on both sides make this a whole-line match; without the last one, a value
        // of 70 would pass for 7.
        EXPECT_NE(text.find(std::string("\n") + line + "\n"), std::string::npos) << line;
    }
    // Every sample belongs to a family declared before it, counters end in _total.
    std::istringstream lines(text);
    // Filled while reading from the top, so a sample that stands before its TYPE line fails.
    std::set<std::string> declared;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("# TYPE ", 0) == 0) {
            std::istringstream words(line.substr(7));
            std::string name, type;
            words >> name >> type;
            declared.insert(name);
            if (type == "counter") {
                EXPECT_TRUE(name.ends_with("_total")) << name;
            }
        } else if (!line.starts_with("#")) {
            // The name ends at its labels or at the space before the value:
            // infoscreen_mode{mode="slides"} 0 gives infoscreen_mode.
            std::string name = line.substr(0, line.find_first_of("{ "));
            for (const char* suffix : {"_sum", "_count"}) {
                // The suffix is cut only when the full name is not declared:
                // infoscreen_slide_decode_seconds_sum becomes infoscreen_slide_decode_seconds,
                // while a family whose own name ends so keeps it.
                if (!declared.count(name) && name.ends_with(suffix)) {
                    name.resize(name.size() - std::string(suffix).size());
                }
            }
            EXPECT_TRUE(declared.count(name)) << line;
        }
    }
}

TEST(MetricsText, QuotesLabelValues) {
    HealthFigures figures;
    // The value is a"b\c. Unescaped, its quote would end the label early.
    figures.version = "a\"b\\c";
    EXPECT_NE(MetricsText(figures).find("version=\"a\\\"b\\\\c\""), std::string::npos);
}

}  // namespace
}  // namespace monitoring
