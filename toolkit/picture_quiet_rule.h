#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/system/clock.h"
#include "platform/system/open_file.h"

namespace toolkit {

// Whether a picture's file is written whole where no read lease could say so (a network or FUSE
// file system, another user's file): a writer there may pause between its writes, and the file
// then looks the same before and after one read. Such a file counts as written only once the
// same version was seen platform::kQuietMillis ago or earlier, by any look: the worker's look
// ahead, the turn's own, a look again after a pause. Used from the UI thread and the worker's.
class PictureQuietRule {
  public:
    explicit PictureQuietRule(const platform::Clock& clock) : clock_(clock) {}

    // Notes this look at the file at `path`; true when this version (untouched since) was first
    // seen kQuietMillis ago or more. A new version starts the wait.
    bool Settled(const std::string& path, const platform::FileIdentity& version);

  private:
    struct Sighting {
        platform::FileIdentity version;
        platform::Millis first_seen;
    };
    const platform::Clock& clock_;
    std::mutex mutex_;
    std::map<std::string, Sighting> seen_;
};

}  // namespace toolkit
