/*
 * Times how long successive looks have found a file unchanged.
 */
#include "platform/requests/quiet_file_rule.h"

namespace platform {

bool QuietFileRule::QuietLongEnough(const FileIdentity& identity) {
    const Millis now = clock_.Now();
    if (!last_look_ || !last_look_->SameVersion(identity)) {
        last_look_ = identity;
        last_look_at_ = now;
        return false;
    }
    // Counts from this version's first sighting, so frequent looks don't prolong the wait.
    return now - last_look_at_ >= kQuietMillis;
}

}  // namespace platform
