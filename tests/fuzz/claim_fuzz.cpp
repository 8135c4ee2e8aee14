// Feeds arbitrary bytes to the reader of a claim (a request held under its private name), as a
// queue program or a damaged disk could leave them. A request is taken as written; a rest
// read is one that was framed; the bytes framed as a rest are read back the same, and every
// cut of the frame or a damaged byte after its head line makes it a rest cut short, never a part
// of one played.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/requests/claim_text.h"

namespace {

using platform::ClaimContent;

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// The frame's head is the part of a framed rest before the rest itself.
std::size_t HeadSize(const std::string& framed) {
    return framed.find('\n') + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ClaimContent claim = platform::ReadClaim(bytes);
    switch (claim.kind) {
        case ClaimContent::Kind::Request:
            Require(claim.request == bytes);
            break;
        case ClaimContent::Kind::Rest: {
            const ClaimContent again = platform::ReadClaim(platform::FramedRest(claim.request));
            Require(again.kind == ClaimContent::Kind::Rest && again.request == claim.request);
            break;
        }
        case ClaimContent::Kind::CutShort:
            Require(claim.request.empty());
            break;
    }

    const std::string framed = platform::FramedRest(bytes);
    const ClaimContent read = platform::ReadClaim(framed);
    Require(read.kind == ClaimContent::Kind::Rest && read.request == bytes);
    for (const std::size_t cut :
         {std::size_t(1), framed.size() / 2, framed.size() - 1, 1 + size % (framed.size() - 1)}) {
        Require(platform::ReadClaim(framed.substr(0, cut)).kind == ClaimContent::Kind::CutShort);
    }
    std::string damaged = framed;
    const std::size_t at = HeadSize(framed) + (size * 31) % (framed.size() - HeadSize(framed));
    damaged[at] ^= char(1 + size % 255);
    Require(platform::ReadClaim(damaged).kind == ClaimContent::Kind::CutShort);
    return 0;
}
