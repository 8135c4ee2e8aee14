#include "platform/requests/claim_text.h"

#include <charconv>
#include <optional>

#include "platform/system/checksum.h"

namespace platform {
namespace {

// Neither line is a request's line of any kind (a number, a text, "@"). The head gives the
// rest's length and the tail a checksum of it: a cut anywhere, even right after something in the
// rest that looks like a tail, or a damaged byte is caught. A rest that an earlier version
// wrote before an upgrade has a head of its own and a tail without a checksum, and is still
// read.
constexpr std::string_view kRestHeadStart = "#infoscreen: the rest of a request, ";
constexpr std::string_view kRestHeadEnd = " bytes\n";
constexpr std::string_view kRestTail = "#infoscreen: end of the rest ";
constexpr std::string_view kFirstRestHead = "#infoscreen: the rest of a request\n";
constexpr std::string_view kFirstRestTail = "#infoscreen: end of the rest\n";

std::string HeadFor(std::string_view rest) {
    return std::string(kRestHeadStart) + std::to_string(rest.size()) + std::string(kRestHeadEnd);
}

std::string TailFor(std::string_view rest) {
    return std::string(kRestTail) + ChecksumText(rest) + "\n";
}

// The rest of a claim in the present form: whole, or none.
std::optional<std::string_view> ReadRest(std::string_view text) {
    const std::size_t end = text.find(kRestHeadEnd);
    std::size_t length = 0;
    const std::string_view digits = text.substr(
        kRestHeadStart.size(), end == std::string_view::npos ? 0 : end - kRestHeadStart.size());
    if (end == std::string_view::npos || digits.empty() ||
        std::from_chars(digits.data(), digits.data() + digits.size(), length).ptr !=
            digits.data() + digits.size()) {
        return std::nullopt;
    }
    const std::size_t start = end + kRestHeadEnd.size();
    if (text.size() - start < length) {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(start, length);
    if (text.substr(0, start) != HeadFor(rest) || text.substr(start + length) != TailFor(rest)) {
        return std::nullopt;
    }
    return rest;
}

}  // namespace

std::string FramedRest(std::string_view rest) {
    return HeadFor(rest) + std::string(rest) + TailFor(rest);
}

ClaimContent ReadClaim(std::string_view text) {
    if (text.starts_with(kRestHeadStart)) {
        if (const std::optional<std::string_view> rest = ReadRest(text)) {
            return {ClaimContent::Kind::Rest, std::string(*rest)};
        }
        return {ClaimContent::Kind::CutShort, {}};
    }
    if (text.starts_with(kFirstRestHead)) {
        if (text.size() >= kFirstRestHead.size() + kFirstRestTail.size() &&
            text.ends_with(kFirstRestTail)) {
            return {
                ClaimContent::Kind::Rest,
                std::string(text.substr(kFirstRestHead.size(), text.size() - kFirstRestHead.size() -
                                                                   kFirstRestTail.size()))};
        }
        return {ClaimContent::Kind::CutShort, {}};
    }
    // A head cut short is a rest cut short.
    if (!text.empty() && (kRestHeadStart.starts_with(text) || kFirstRestHead.starts_with(text))) {
        return {ClaimContent::Kind::CutShort, {}};
    }
    return {ClaimContent::Kind::Request, std::string(text)};
}

}  // namespace platform
