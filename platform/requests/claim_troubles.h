#pragma once

#include <optional>

#include "platform/system/clock.h"
#include "platform/system/open_file.h"

namespace platform {

// A claimed request that fails this many takes in a row is set aside.
inline constexpr int kMaxClaimFailures = 3;
// A claimed request that a writer keeps open this long, while a newer one waits, is set aside.
inline constexpr Millis kMaxClaimBusyMillis = 10000;

// What went wrong with the claimed request so far, for the request channel (DroppedFile),
// which sets aside a claim that keeps failing or that its writer keeps open.
class ClaimTroubles {
  public:
    // A take of the claimed file failed: true once kMaxClaimFailures takes of that same file
    // in a row have.
    bool TakeFailed(const FileIdentity& identity);
    // The claim was found open by its writer at `now`: true once that has lasted
    // kMaxClaimBusyMillis.
    bool BusyTooLong(Millis now);
    // The claim was read, or set aside.
    void BusyEnded() { busy_since_.reset(); }
    void Clear() {
        failing_.reset();
        failures_ = 0;
    }

  private:
    std::optional<FileIdentity> failing_;  // the claim that failed last
    int failures_ = 0;
    std::optional<Millis> busy_since_;
};

}  // namespace platform
