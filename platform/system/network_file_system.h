#pragma once

#include <optional>
#include <string>

namespace platform {

// The kind of network file system that holds `path` ("nfs", "cifs", "smb3", "fuse", …), or
// none for a local one and where it cannot be told. A read lease on such a file system sees
// only the writers of this machine, and a rename without replacing may be refused (NFS).
std::optional<std::string> NetworkFileSystemOf(const std::string& path);
// True when the open file `descriptor` is on a network file system.
bool OnNetworkFileSystem(int descriptor);

// For the slides' tests on a local disk: every path is on the network file system `kind` (none:
// as it is). Lasts until reset. (The request channel is given its disk instead.)
void PretendNetworkFileSystem(std::optional<std::string> kind);

}  // namespace platform
