#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text of a claim (a request held under its private name): the request as its writer wrote
// it, or, once a step of it has been carried out, the rest of it in a frame of two lines of our
// own, so that a rest cut short while it was written (a disk that lost part of it) is known.

// The rest as a claim holds it.
std::string FramedRest(std::string_view rest);

struct ClaimContent {
    enum class Kind {
        Request,   // as its writer wrote it
        Rest,      // the rest of a request, whole
        CutShort,  // a rest that was cut short: no request at all
    };
    Kind kind = Kind::Request;
    std::string request;  // what is to be carried out (empty when cut short)
};

// What the claim's text stands for. A text that begins with the frame's head, or with a part
// of it, is a rest; whole only with the tail at its end.
ClaimContent ReadClaim(std::string_view text);

}  // namespace platform
