#pragma once

namespace channel {

// The state of a request channel between two calls: all that it knows of its two names (the
// public one where requests are dropped, the private one where a request is claimed).
enum class State {
    // Nothing in hand: the public name is looked at.
    Idle,
    // Something that is no regular file (a folder, a FIFO) stands at the public name: it is no
    // request and is never moved; nothing is taken until it goes.
    Blocked,
    // The public name holds a request that was taken, but that its folder would not let us
    // delete: it is not taken again until it changes, and each poll tries the delete again.
    Kept,
    // A request of this run stands under the private name: it is taken before any newer one.
    Claimed,
    // A claim that an earlier run left (found at start): taken first, as the rest of a request
    // that the earlier run did not finish.
    LeftBehind,
    // The claim is being carried out (taken and held), cut down after each step, until it is
    // released.
    Held,
    // The private name holds a request that was carried out, but that its folder would not let
    // us delete: never taken again, and each poll tries the delete again.
    KeptClaim,
};

struct Move {
    State from, to;
};

// Every move the channel makes; no other can be made.
inline constexpr Move kMoves[] = {
    // An odd thing stands at the public name (said once), and it went.
    {State::Idle, State::Blocked},
    {State::Blocked, State::Idle},
    // A request read in place could not be deleted, nor could an unreadable one be set aside; a
    // kept file found at the public name (after a claim, or recalled at start).
    {State::Idle, State::Kept},
    // The kept file changed or went (a new request), or is to be taken again.
    {State::Kept, State::Idle},
    // The kept file was moved to the private name to be deleted there.
    {State::Kept, State::KeptClaim},
    // A newer request had taken the kept file's place when it was moved (or was taken).
    {State::Kept, State::Claimed},
    // A take claims the public file.
    {State::Idle, State::Claimed},
    // The claim was taken and deleted, set aside, moved back under its public name, or went.
    {State::Claimed, State::Idle},
    // The claim is taken to be carried out.
    {State::Claimed, State::Held},
    // Its delete was refused, or it is the kept file itself.
    {State::Claimed, State::KeptClaim},
    // A hold ends at the next take: the claim is a claim to take again.
    {State::Held, State::Claimed},
    // Carried out and deleted (or deleted by hand).
    {State::Held, State::Idle},
    // Carried out, but the folder will not let it go.
    {State::Held, State::KeptClaim},
    // A claim that an earlier run left was read: from then on it is one of this run.
    {State::LeftBehind, State::Claimed},
    // It went, was set aside, or was moved back.
    {State::LeftBehind, State::Idle},
    // It is the kept file of the earlier run.
    {State::LeftBehind, State::KeptClaim},
    // Deleted at last.
    {State::KeptClaim, State::Idle},
    // A newer request was claimed over it, or it is to be taken again.
    {State::KeptClaim, State::Claimed},
};

// True for the moves of kMoves.
constexpr bool MoveListed(State from, State to) {
    for (const Move& move : kMoves) {
        if (move.from == from && move.to == to) {
            return true;
        }
    }
    return false;
}

// The word of a state, for a log line.
const char* NameOf(State state);

// True in the states in which something stands under the private name.
constexpr bool ClaimStands(State state) {
    return state == State::Claimed || state == State::LeftBehind || state == State::Held ||
           state == State::KeptClaim;
}

}  // namespace channel
