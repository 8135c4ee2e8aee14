#include "platform/requests/set_aside_place.h"

#include <cerrno>

#include "platform/system/files.h"
#include "platform/system/log.h"

namespace platform {

SetAsidePlace::SetAsidePlace(const std::string& public_path, ChannelDisk& disk)
    : path_(HiddenNameBeside(public_path, ".infoscreen-refused")), disk_(disk) {}

SetAsidePlace::Outcome SetAsidePlace::Put(const std::string& claim_path,
                                          const std::string& reason) const {
    std::optional<SystemError> error = disk_.Rename(claim_path, path_);
    if (error) {
        const int number = error->ErrorNumber();
        if (number == EISDIR || number == ENOTDIR || number == ENOTEMPTY || number == EEXIST) {
            // A folder meets what was set aside before (or the other way round): the older one
            // goes.
            disk_.RemoveAll(path_);
            error = disk_.Rename(claim_path, path_);
        }
    }
    if (error) {
        // Where the folder will not let it move, it is deleted instead.
        error = disk_.Unlink(claim_path);
    }
    if (!error || error->ErrorNumber() == ENOENT) {
        LogLine("set a request aside as \"" + path_ + "\": " + reason);
        return Outcome::Gone;
    }
    LogLine("cannot set the request \"" + claim_path + "\" aside: " + error->what());
    return Outcome::Refused;
}

}  // namespace platform
