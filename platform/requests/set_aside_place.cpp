#include "platform/requests/set_aside_place.h"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/system/files.h"
#include "platform/system/log.h"

namespace platform {

SetAsidePlace::SetAsidePlace(const std::string& public_path)
    : path_(HiddenNameBeside(public_path, ".infoscreen-refused")) {}

SetAsidePlace::Outcome SetAsidePlace::Put(const std::string& claim_path,
                                          const std::string& reason) const {
    bool moved = ::rename(claim_path.c_str(), path_.c_str()) == 0;
    if (!moved && (errno == EISDIR || errno == ENOTDIR || errno == ENOTEMPTY || errno == EEXIST)) {
        // A folder meets what was set aside before (or the other way round): the older one goes.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        moved = ::rename(claim_path.c_str(), path_.c_str()) == 0;
    }
    if (moved || ::unlink(claim_path.c_str()) == 0 || errno == ENOENT) {
        LogLine("set a request aside as \"" + path_ + "\": " + reason);
        return Outcome::Gone;
    }
    LogLine("cannot set the request \"" + claim_path + "\" aside: " + SystemErrorText(errno));
    return Outcome::Refused;
}

}  // namespace platform
