/*
 * Turns environment text into the display's start settings and works out the slide cache's default
 * size. A cache or follow value that cannot be used is logged and leaves its field as constructed.
 * An unset cache budget is passed on as none, since the default needs the laid-out slide view: the
 * window computes it at start-up and again on resizing.
 */
#include "app/display_settings.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/system/log.h"
#include "platform/system/process.h"

namespace app {

std::optional<std::size_t> ParseMebibytes(std::string_view text) {
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no blanks and takes no sign for an unsigned type; it stops at the first
    // non-digit, so "64MB" fails on stop != end.
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // Up to 1 TiB: a larger figure is a typing error, not a budget.
    if (text.empty() || error != std::errc() || stop != end || value > (std::size_t(1) << 20)) {
        return std::nullopt;
    }
    return value << 20;
}

std::size_t DefaultSlideCacheBytes(pixels::Size slide_view, std::uint64_t memory_bytes) {
    // Negative sides count as 0, as they would otherwise wrap to huge unsigned values; four bytes
    // per pixel.
    const std::uint64_t view_bytes = std::uint64_t(std::max(slide_view.width, 0)) *
                                     std::uint64_t(std::max(slide_view.height, 0)) * 4;
    std::uint64_t budget = std::max<std::uint64_t>(kCachedRotation * view_bytes,
                                                   std::uint64_t(kLeastSlideCacheMebibytes) << 20);
    // Applied after the minimum, so it can go below it: 512 MiB of memory gives 64 MiB.
    if (memory_bytes > 0) {
        budget = std::min(budget, memory_bytes / kMemoryShareForSlides);
    }
    return std::size_t(budget);
}

DisplaySettings DisplaySettingsFromEnvironment() {
    DisplaySettings settings;
    const std::string cache = platform::EnvironmentText("INFOSCREEN_SLIDE_CACHE_MB");
    if (!cache.empty()) {
        // Tests for presence, not value: "0" parses and sets a budget of 0.
        if (auto bytes = ParseMebibytes(cache)) {
            settings.slide_cache_bytes = *bytes;
        } else {
            platform::LogLine(
                "INFOSCREEN_SLIDE_CACHE_MB is no whole number of MiB: the slides keep the "
                "default, which follows the screen");
        }
    }
    const std::string follow = platform::EnvironmentText("INFOSCREEN_SLIDES_FOLLOW_FOLDER");
    if (follow == "yes") {
        settings.slides_follow_folder = true;
    } else if (!follow.empty() && follow != "no") {
        platform::LogLine(
            "INFOSCREEN_SLIDES_FOLLOW_FOLDER is neither yes nor no: the slides are listed once, "
            "at start");
    }
    const std::string state = platform::EnvironmentText("INFOSCREEN_STATE_DIR");
    const std::string xdg = platform::EnvironmentText("XDG_STATE_HOME");
    const std::string home = platform::EnvironmentText("HOME");
    if (!state.empty()) {
        settings.state_folder = state;
    } else if (!xdg.empty()) {
        settings.state_folder = xdg + "/infoscreen";
    } else if (!home.empty()) {
        settings.state_folder = home + "/.local/state/infoscreen";
    }
    return settings;
}

}  // namespace app
