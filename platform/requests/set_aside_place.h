#pragma once

#include <string>

#include "platform/requests/channel_disk.h"

namespace platform {

// The hidden name beside a request file ("folder/.NAME.infoscreen-refused") where the request
// channel (DroppedFile) puts a request it will never carry out, so that it no longer holds the
// channel up and a person can still look at it. Only the last one set aside stays. The channel
// decides what is set aside and when; this class moves the file and logs it.
class SetAsidePlace {
  public:
    explicit SetAsidePlace(const std::string& public_path, ChannelDisk& disk = SystemDisk());

    const std::string& Path() const { return path_; }

    // Moves what stands at `claim_path` here, replacing what was set aside before, and logs one
    // line with the reason. Where the folder will not let it move, it is deleted instead. Gone
    // also when it had gone already; Refused (logged) when it can be neither moved nor deleted.
    enum class Outcome { Gone, Refused };
    [[nodiscard]] Outcome Put(const std::string& claim_path, const std::string& reason) const;

  private:
    std::string path_;
    ChannelDisk& disk_;
};

}  // namespace platform
