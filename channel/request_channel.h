#pragma once

#include "channel/channel_folder.h"
#include "channel/channel_state.h"

namespace channel {

// The decisions of the channel that takes requests dropped at a fixed path, so that a newer
// request written meanwhile is never deleted unread, a request carried out is never carried out
// again (not after a restart either), and no odd file can hang the channel. It does nothing
// itself: the folder (ChannelFolder) looks, renames, reads and deletes, and says what happened;
// this class keeps the state and decides the next step. No clock, no I/O, no exception.
//
// Each call runs one loop over its steps (DoLoop below): each step does one thing through the
// folder and sets the next; the loop ends when none is set. A step changes the state only by a
// move of kMoves (MoveTo).
class RequestChannel {
  public:
    // `claim_found`: the private name held something when the program started.
    RequestChannel(ChannelFolder& folder, bool claim_found);

    State Current() const { return state_; }
    // True while a take's claim is being carried out (until Release or the next take).
    bool Holding() const { return state_ == State::Held; }

    // A look at the folder: retries what the folder refused (the delete of a kept file),
    // follows what went or came, and returns true when there is something to take.
    [[nodiscard]] bool Poll();
    // Takes the oldest request: the claim first, then the public file. `finish` says whether
    // its claim goes at once or is held until Release.
    [[nodiscard]] TakeOutcome Take(Finish finish);
    // The held claim was carried out: it goes (or, refused, is the kept claim from then on).
    void Release();
    // The kept file (as recalled at start) counts as new again: the next take reads it.
    void TakeKeptFileAgain();
    // An earlier run's record says which version the folder kept.
    void KeptFileRecalled();

  private:
    enum class Step {
        None,
        // A poll.
        RetryKeptDelete,
        LookAtClaim,
        DeleteKeptClaim,
        LookAtPublic,
        // A take.
        FindClaim,
        OpenClaim,
        FindPublic,
        OpenPublic,
        SetAsideUnclaimed,
        ClaimPublic,
        Read,
        Finish,
    };
    // What one call finds out, reset at each call.
    struct Call {
        bool something = false;  // a poll: something to take
        TakeOutcome outcome;
        Finish finish = Finish::Delete;
        Name opened = Name::Public;  // the name the open file was opened at
    };

    // More steps than any call takes: a loop that runs past it is a fault of ours, and the call
    // ends there rather than spin.
    static constexpr int kMaxStepsPerCall = 64;

    void DoLoop(Step first);
    void DoStep(Step step);
    void DoRetryKeptDelete();
    // Looks at the private name, and follows whether it holds the kept file.
    Found LookAtClaim();
    void DoLookAtClaim();
    void DoDeleteKeptClaim();
    void DoLookAtPublic();
    void DoFindClaim();
    void DoOpenClaim();
    void DoFindPublic();
    void DoOpenPublic();
    void DoSetAsideUnclaimed();
    void DoClaimPublic();
    void DoRead();
    void DoFinish();

    // A take of the claim failed: set aside after its third failure in a row, otherwise back
    // under its public name while that is free. The take fails.
    void ClaimFailed(bool too_often);
    void SetAsideAndFail(Aside why);
    // Sets the claim aside and goes on with the public name; where the folder refuses, the
    // call ends as `otherwise`.
    void SetAsideOrEnd(Aside why, TakeOutcome::Kind otherwise);
    // The one place that changes the state.
    void MoveTo(State next);
    void Ends(TakeOutcome::Kind kind) { call_.outcome.kind = kind; }

    ChannelFolder& folder_;
    State state_;
    Step next_step_ = Step::None;
    Call call_;
};

}  // namespace channel
