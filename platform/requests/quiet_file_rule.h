#pragma once

#include <optional>

#include "platform/system/clock.h"
#include "platform/system/open_file.h"

namespace platform {

// Without a read lease, a request file is taken only when two looks at it this far apart found
// it unchanged.
inline constexpr Millis kQuietMillis = 200;

// Whether a request file's writer is done, where the kernel gives no read lease to tell (a file
// of another user, a network share): the file must look the same at two looks kQuietMillis
// apart. Where the last file opened got a lease, the next one most likely will too, and the
// rule is not applied.
class QuietFileRule {
  public:
    QuietFileRule(const Clock& clock, bool leases_work)
        : clock_(clock), leases_work_(leases_work) {}

    // What the last open learnt of leases.
    void LeaseGiven(bool leased) { leases_work_ = leased; }
    bool LeasesWork() const { return leases_work_; }

    // True when this version of the file was first seen kQuietMillis ago or more; a new version
    // starts the wait.
    bool QuietLongEnough(const FileIdentity& identity);
    // The next version seen starts a new wait (a request was taken).
    void Restart() { last_look_.reset(); }

  private:
    const Clock& clock_;
    bool leases_work_;
    std::optional<FileIdentity> last_look_;
    Millis last_look_at_ = 0;
};

}  // namespace platform
