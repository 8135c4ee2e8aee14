#include "app/display_settings.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/log.h"
#include "platform/process.h"

namespace app {

std::optional<std::size_t> ParseMebibytes(std::string_view text) {
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // Up to 1 TiB: a larger figure is a typing error, not a budget.
    if (text.empty() || error != std::errc() || stop != end || value > (std::size_t(1) << 20)) {
        return std::nullopt;
    }
    return value << 20;
}

DisplaySettings DisplaySettingsFromEnvironment() {
    DisplaySettings settings;
    const char* cache = std::getenv("INFOSCREEN_SLIDE_CACHE_MB");
    if (cache != nullptr) {
        if (auto bytes = ParseMebibytes(cache)) {
            settings.slide_cache_bytes = *bytes;
        } else {
            platform::LogLine("INFOSCREEN_SLIDE_CACHE_MB is no whole number of MiB: " +
                              std::to_string(kDefaultSlideCacheMebibytes) + " MiB for slides");
        }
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
