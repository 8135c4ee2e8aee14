#include "toolkit/picture_quiet_rule.h"

#include "platform/requests/quiet_file_rule.h"

namespace toolkit {
namespace {

// Far more than a rotation's 101 slides and the two pictures of the start: paths of slides long
// gone (renamed, removed over months) are forgotten all at once past it.
constexpr std::size_t kMostPathsRemembered = 512;

}  // namespace

bool PictureQuietRule::Settled(const std::string& path, const platform::FileIdentity& version) {
    const platform::Millis now = clock_.Now();
    std::lock_guard lock(mutex_);
    const auto found = seen_.find(path);
    if (found != seen_.end() && found->second.version.Untouched(version)) {
        return now - found->second.first_seen >= platform::kQuietMillis;
    }
    if (found == seen_.end() && seen_.size() >= kMostPathsRemembered) {
        seen_.clear();
    }
    seen_[path] = {version, now};
    return false;
}

}  // namespace toolkit
