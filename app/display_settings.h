#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pixels/geometry.h"

namespace app {

// The memory for decoded slides that are off screen, by default, follows the slide view: room
// for a rotation of kCachedRotation slides at its size, and never less than
// kLeastSlideCacheMebibytes (16 slides of a full-HD screen), so a typical rotation costs no
// decoding once it has gone round; but never more than a kMemoryShareForSlides-th of the
// machine's memory (a 1 GB board keeps 128 MiB, four slides of a 4K screen).
inline constexpr std::size_t kCachedRotation = 8;
inline constexpr std::size_t kLeastSlideCacheMebibytes = 128;
inline constexpr std::uint64_t kMemoryShareForSlides = 8;

// The default budget of the slide cache for a slide view of that size on a machine with that
// much memory (0: not known, no cap).
std::size_t DefaultSlideCacheBytes(pixels::Size slide_view, std::uint64_t memory_bytes);

// What a site may set beside the settings file, from the environment (/etc/default/infoscreen
// on the kiosk).
struct DisplaySettings {
    // None: the default, which follows the slide view (DefaultSlideCacheBytes).
    std::optional<std::size_t> slide_cache_bytes;
    // The program's own folder for what must outlive a restart; empty: none.
    std::string state_folder;
    // The slides follow their folder (slides::Listing::FollowsFolder): a kiosk's site changes
    // them over the share while the display runs.
    bool slides_follow_folder = false;
};

// A whole number of mebibytes, 0 included; none for anything else.
std::optional<std::size_t> ParseMebibytes(std::string_view text);

// INFOSCREEN_SLIDE_CACHE_MB: the slide cache's budget in MiB, 0 to keep no slides; empty or
// unset: the default that follows the slide view. A value that does not parse is logged in one
// line on standard error and the default holds.
// INFOSCREEN_STATE_DIR (the service's state directory), else $XDG_STATE_HOME/infoscreen, else
// $HOME/.local/state/infoscreen: the state folder.
// INFOSCREEN_SLIDES_FOLLOW_FOLDER: "yes" for slides that follow their folder; empty or "no":
// listed once at start. Anything else is logged in one line and counts as "no".
DisplaySettings DisplaySettingsFromEnvironment();

}  // namespace app
