/*
 * Ties a count of failed takes to one file's identity, apart from a timer for a busy claim.
 */
#include "platform/requests/claim_troubles.h"

namespace platform {

bool ClaimTroubles::TakeFailed(const FileIdentity& identity) {
    if (failing_ && failing_->SameFile(identity)) {
        ++failures_;
    } else {
        failing_ = identity;
        failures_ = 1;
    }
    return failures_ >= kMaxClaimFailures;
}

bool ClaimTroubles::BusyTooLong(Millis now) {
    // Only the first call sets the start: from 5000, 15000 gives true.
    if (!busy_since_) {
        busy_since_ = now;
    }
    return now - *busy_since_ >= kMaxClaimBusyMillis;
}

}  // namespace platform
