/*
 * Maps each channel state to a string literal spelled like its enumerator, so callers never free
 * it.
 */
#include "channel/channel_state.h"

namespace channel {

const char* NameOf(State state) {
    switch (state) {
        case State::Idle:
            return "Idle";
        case State::Blocked:
            return "Blocked";
        case State::Kept:
            return "Kept";
        case State::Claimed:
            return "Claimed";
        case State::LeftBehind:
            return "LeftBehind";
        case State::Held:
            return "Held";
        case State::KeptClaim:
            return "KeptClaim";
    }
    // Reached only by a value outside the enumeration; having no default lets compilers warn of an
    // unnamed state.
    return "?";
}

}  // namespace channel
