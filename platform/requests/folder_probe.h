#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/system/clock.h"

namespace platform {

// How long a poll waits for a request folder on a network file system to answer: a file server
// on the site's network answers in a few milliseconds.
inline constexpr Millis kFolderAnswerMillis = 500;

// Whether a folder on a network file system answers, asked without blocking the caller for
// longer than a bound. The check (by default: the folder opened and closed, a round trip to the
// file server, which also makes its client revalidate the folder) runs on a thread of its own.
// While a check hangs (the server is away; a hard NFS mount retries for ever), Answers returns
// false at once, and no new check starts until that one returns. Logged once when the folder
// stops answering and once when it answers again.
class FolderProbe {
  public:
    using Check = std::function<void()>;

    explicit FolderProbe(std::string folder, Millis bound = kFolderAnswerMillis, Check check = {});
    // Does not wait for a check that hangs: its thread ends by itself when the check returns.
    ~FolderProbe();
    FolderProbe(const FolderProbe&) = delete;
    FolderProbe& operator=(const FolderProbe&) = delete;

    // True when a check started now returned within the bound. Blocks for the bound at most,
    // and not at all while an earlier check still hangs.
    bool Answers();

  private:
    struct Shared;  // what a check in progress shares with this object, which it may outlive

    void Said(bool answers);

    std::string folder_;
    Millis bound_;
    std::shared_ptr<Shared> shared_;
    bool answering_ = true;  // as last logged
};

}  // namespace platform
