/*
 * Renders one snapshot of the program's figures as text in the Prometheus exposition format.
 * MetricsText goes through the figures in a fixed order and appends each to a single
 * MetricsWriter, whose text it hands back at the end. Nothing is kept between calls, so counters
 * grow only as the figures passed in do.
 */
#include "monitoring/health_figures.h"

#include <charconv>
#include <string_view>

namespace monitoring {
namespace {

// Collects the text in call order and checks nothing: the caller has to describe a metric once,
// before its samples, and keep the samples of one name together, as the format asks.
class MetricsWriter {
  public:
    // The help text is written as given, without escaping, so it must be a single line without
    // backslashes.
    void Describe(std::string_view name, std::string_view type, std::string_view help) {
        Append("# HELP ", name, " ", help, "\n# TYPE ", name, " ", type, "\n");
    }
    // `labels` comes ready-made without braces, its values already quoted: mode="text" with value
    // 1 gives infoscreen_mode{mode="text"} 1. Empty labels leave the braces out.
    void Sample(std::string_view name, std::string_view labels, double value) {
        // The shortest text that reads back as the same number: time stamps keep their
        // milliseconds, and 0.065 stays 0.065.
        char number[32];
        // The shortest form of a double takes at most 24 characters, so the buffer suffices and
        // the error code is not looked at. No terminating zero is written, hence the length taken
        // from `end`. Large round counts may come out in exponent form: 100000 becomes 1e+05,
        // which reads back as the same number.
        const auto end = std::to_chars(number, number + sizeof number, value).ptr;
        Append(name, labels.empty() ? "" : "{", labels, labels.empty() ? "" : "}", " ",
               std::string_view(number, std::size_t(end - number)), "\n");
    }
    // For a metric with one unlabelled sample. Calling it twice with one name would repeat the
    // HELP and TYPE lines; metrics with several samples use Describe once and then Sample.
    void Single(std::string_view name, std::string_view type, std::string_view help, double value) {
        Describe(name, type, help);
        Sample(name, "", value);
    }
    // Callable only on a writer being given up, because it moves the text out.
    std::string Text() && { return std::move(text_); }

  private:
    template <typename... Parts>
    void Append(const Parts&... parts) {
        (text_.append(parts), ...);
    }
    std::string text_;
};

// Makes a label value, quotes included. Backslash, quote and newline are escaped as the format
// requires: a"b becomes "a\"b".
std::string Quoted(std::string_view value) {
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '\\' || c == '"') {
            quoted += '\\';
        }
        // A raw newline would end the sample line in the middle of the label, so it is replaced by
        // a backslash and an n, and the character itself is skipped.
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

// Writes samples only: the caller describes the metric once before the first file. All three
// outcomes are written even at zero, so each series exists from the start. `file` is not escaped
// and must be a plain word.
void WriteRequests(MetricsWriter& out, std::string_view file, const RequestFigures& figures) {
    const std::string prefix = "file=\"" + std::string(file) + "\",outcome=";
    out.Sample("infoscreen_requests_total", prefix + "\"taken\"", double(figures.taken));
    out.Sample("infoscreen_requests_total", prefix + "\"set_aside\"", double(figures.set_aside));
    out.Sample("infoscreen_requests_total", prefix + "\"undeletable\"", double(figures.kept));
}

}  // namespace

std::string MetricsText(const HealthFigures& figures) {
    MetricsWriter out;
    out.Describe("infoscreen_build_info", "gauge", "The running version of infoscreen.");
    // The value is a constant 1; the information is in the label, quoted because the version is
    // free text.
    out.Sample("infoscreen_build_info", "version=" + Quoted(figures.version), 1);
    out.Single("infoscreen_start_time_seconds", "gauge",
               "When the program started, in seconds since the epoch.", figures.start_time);
    out.Single("infoscreen_last_frame_timestamp_seconds", "gauge",
               "When a frame was last put on screen, in seconds since the epoch (0: none yet).",
               figures.last_frame_time);
    out.Single("infoscreen_last_loop_wakeup_timestamp_seconds", "gauge",
               "When the event loop last woke up, in seconds since the epoch.",
               figures.last_loop_wakeup_time);
    out.Describe("infoscreen_mode", "gauge", "What the display shows: 1 for the current mode.");
    // Each listed mode gets a sample, 1 for the current one and 0 for the others, so a mode that
    // was left drops to 0 instead of vanishing. An activity without a row here would show as all
    // zeros.
    const std::pair<ScreenActivity, const char*> activities[] = {
        {ScreenActivity::Slides, "slides"},
        {ScreenActivity::Text, "text"},
        {ScreenActivity::Announcing, "announcing"}};
    for (const auto& [activity, name] : activities) {
        out.Sample("infoscreen_mode", "mode=\"" + std::string(name) + "\"",
                   figures.activity == activity ? 1 : 0);
    }
    out.Single("infoscreen_asleep", "gauge",
               "1 while the screen sleeps on schedule, outside the opening hours.",
               figures.asleep_on_schedule ? 1 : 0);
    out.Single("infoscreen_frames_presented_total", "counter", "Frames put on screen.",
               double(figures.frames_presented));
    out.Single("infoscreen_slides_shown_total", "counter", "Slides shown.",
               double(figures.slides_shown));
    out.Single("infoscreen_slide_load_errors_total", "counter",
               "Slides that could not be loaded at their turn.", double(figures.slide_load_errors));
    out.Single("infoscreen_slides_in_rotation", "gauge",
               "Slides listed in the rotation (at most 101).", double(figures.slides_in_rotation));
    // Without this test an empty list would leave a description with no samples under it.
    if (!figures.slides_skipped.empty()) {
        out.Describe("infoscreen_slides_skipped_total", "counter",
                     "Slides skipped at their turn, by why: gone, being_written, not_jpeg, "
                     "cut_short, unreadable.");
        for (const auto& [reason, count] : figures.slides_skipped) {
            out.Sample("infoscreen_slides_skipped_total", "reason=" + Quoted(reason),
                       double(count));
        }
    }
    out.Describe("infoscreen_requests_total", "counter",
                 "Board and call files by what became of them: taken, set aside as refused, "
                 "or taken but not deletable.");
    WriteRequests(out, "board", figures.board_requests);
    WriteRequests(out, "call", figures.call_requests);
    out.Single("infoscreen_sounds_played_total", "counter",
               "Announcement sounds that a sound device played.", double(figures.sounds_played));
    out.Single("infoscreen_sound_failures_total", "counter",
               "Announcement sounds that no sound device played.", double(figures.sound_failures));
    out.Single("infoscreen_sound_device_up", "gauge",
               "0 while the sound device cannot play (the last sound was not heard), else 1.",
               figures.sound_device_up ? 1 : 0);
    out.Single("infoscreen_screen_connected", "gauge",
               "1 while an output is connected and shows a picture (a TV switched on), else 0.",
               figures.screen_lit ? 1 : 0);
    out.Single("infoscreen_screen_width_pixels", "gauge", "The screen's width.",
               double(figures.screen_size.width));
    out.Single("infoscreen_screen_height_pixels", "gauge", "The screen's height.",
               double(figures.screen_size.height));
    out.Single("infoscreen_error_reports_total", "counter", "Error reports shown.",
               double(figures.error_reports));
    // A summary without quantiles: the samples carry the _sum and _count suffixes, the description
    // the bare name. Dividing them gives the mean, so 12.5 seconds over 50 decodes is 0.25 seconds
    // a slide.
    out.Describe("infoscreen_slide_decode_seconds", "summary",
                 "Time the slide worker took to read and decode a slide.");
    out.Sample("infoscreen_slide_decode_seconds_sum", "", figures.slide_decode_seconds);
    out.Sample("infoscreen_slide_decode_seconds_count", "", double(figures.slide_decodes));
    return std::move(out).Text();
}

}  // namespace monitoring
