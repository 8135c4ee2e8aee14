#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// The memory for decoded slides that are off screen, by default: 16 slides of a full-HD screen
// fit, so a typical rotation costs no decoding once it has gone round, even on a 1 GB board.
inline constexpr std::size_t kDefaultSlideCacheMebibytes = 128;

// What a site may set beside the settings file, from the environment (/etc/default/infoscreen
// on the kiosk).
struct DisplaySettings {
    std::size_t slide_cache_bytes = kDefaultSlideCacheMebibytes << 20;
    // The program's own folder for what must outlive a restart; empty: none.
    std::string state_folder;
};

// A whole number of mebibytes, 0 included; none for anything else.
std::optional<std::size_t> ParseMebibytes(std::string_view text);

// INFOSCREEN_SLIDE_CACHE_MB: the slide cache's budget in MiB, 0 to keep no slides. A value that
// does not parse is said in one line on standard error and the default holds.
// INFOSCREEN_STATE_DIR (the service's state directory), else $XDG_STATE_HOME/infoscreen, else
// $HOME/.local/state/infoscreen: the state folder.
DisplaySettings DisplaySettingsFromEnvironment();

}  // namespace app
