#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"

namespace platform {

// How long a poll waits for a request folder on a network file system to answer: a file server
// on the site's network answers in a few milliseconds.
inline constexpr Millis kFolderAnswerMillis = 500;

// Whether a folder on a network file system answers, asked without holding the caller up for
// longer than a bound. The look (by default: the folder opened and closed, a round trip to the
// file server, which also makes its client revalidate the folder) runs on a thread of its own.
// While a look hangs (the server is away; a hard NFS mount retries for ever), the caller hears
// "no" at once, and no new look starts until that one returns. Logs once when the folder stops
// answering and once when it answers again.
class FolderProbe {
  public:
    using Look = std::function<void()>;

    explicit FolderProbe(std::string folder, Millis bound = kFolderAnswerMillis, Look look = {});
    // Never waits for a look that hangs: that thread ends by itself when its look returns.
    ~FolderProbe();
    FolderProbe(const FolderProbe&) = delete;
    FolderProbe& operator=(const FolderProbe&) = delete;

    // True when a look started now returned within the bound. Blocks for the bound at most,
    // and not at all while an earlier look still hangs.
    bool Answers();

  private:
    struct Shared;  // what a look in progress shares with this object, which it may outlive

    void Said(bool answers);

    std::string folder_;
    Millis bound_;
    std::shared_ptr<Shared> shared_;
    bool answering_ = true;  // as last logged
};

}  // namespace platform
