// Feeds arbitrary bytes to the reader of a kept request's record, as a damaged disk could leave
// them. A record read is one that was written; a version recorded is read back the same, and
// every cut of its record, a damaged byte or another request's path is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/requests/kept_file_record.h"

namespace {

using platform::FileIdentity;
using platform::KeptFileRecord;

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

bool Same(const std::optional<FileIdentity>& read, const FileIdentity& written) {
    return read && read->inode == written.inode && read->size == written.size &&
           read->modified_ns == written.modified_ns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = "/var/lib/infoscreen/call.txt";
    if (const auto read = KeptFileRecord::Parse(bytes, path)) {
        Require(Same(KeptFileRecord::Parse(KeptFileRecord::Format(*read, path), path), *read));
    }

    FileIdentity identity;
    long long numbers[3] = {};
    std::memcpy(numbers, data, std::min(size, sizeof numbers));
    identity.inode = numbers[0];
    identity.size = numbers[1];
    identity.modified_ns = numbers[2];
    const std::string text = KeptFileRecord::Format(identity, path);
    Require(Same(KeptFileRecord::Parse(text, path), identity));
    Require(!KeptFileRecord::Parse(text, path + "x"));
    for (const std::size_t cut :
         {std::size_t(0), text.size() / 2, text.size() - 1, size % text.size()}) {
        Require(!KeptFileRecord::Parse(text.substr(0, cut), path));
    }
    std::string damaged = text;
    damaged[(size * 31) % text.size()] ^= char(1 + size % 255);
    Require(!KeptFileRecord::Parse(damaged, path));
    return 0;
}
