#include "platform/requests/claim_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::ClaimContent;
using Kind = ClaimContent::Kind;

// A rest is read back as written; cut short or damaged anywhere after its head it is no
// request at all, and a rest written by an earlier version (no checksum) is still read.
TEST(ClaimText, ARestIsReadWholeOrNotAtAll) {
    const std::string rest = "2\r\n_3\r\n";
    const std::string framed = platform::FramedRest(rest);
    struct Case {
        std::string text;
        Kind kind;
        std::string request;
    };
    std::string damaged = framed;
    damaged[framed.find("_3")] = '5';
    const Case cases[] = {
        {"1\r\n2\r\n", Kind::Request, "1\r\n2\r\n"},
        {"", Kind::Request, ""},
        {framed, Kind::Rest, rest},
        {platform::FramedRest(""), Kind::Rest, ""},
        {"#infoscreen: the rest of a request\n2\r\n#infoscreen: end of the rest\n", Kind::Rest,
         "2\r\n"},
        {framed.substr(0, framed.size() - 1), Kind::CutShort, ""},
        {framed.substr(0, framed.size() / 2), Kind::CutShort, ""},
        {framed.substr(0, 3), Kind::CutShort, ""},
        {damaged, Kind::CutShort, ""},
    };
    for (const Case& c : cases) {
        const ClaimContent claim = platform::ReadClaim(c.text);
        EXPECT_EQ(claim.kind, c.kind) << c.text;
        EXPECT_EQ(claim.request, c.request) << c.text;
    }
}

}  // namespace
