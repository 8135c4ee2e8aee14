#include "channel/request_channel.h"

#include <cassert>
#include <utility>

namespace channel {

RequestChannel::RequestChannel(ChannelFolder& folder, bool claim_found)
    : folder_(folder), state_(claim_found ? State::LeftBehind : State::Idle) {}

bool RequestChannel::Poll() {
    call_ = Call{};
    // A file server that went away holds no poll up.
    if (!folder_.Answers()) {
        return false;
    }
    if (state_ == State::Kept) {
        DoLoop(Step::RetryKeptDelete);
    } else {
        DoLoop(ClaimStands(state_) ? Step::LookAtClaim : Step::LookAtPublic);
    }
    return call_.something;
}

TakeOutcome RequestChannel::Take(Finish finish) {
    call_ = Call{};
    call_.finish = finish;
    if (state_ == State::Held) {
        MoveTo(State::Claimed);  // a hold ends with the next take
    }
    DoLoop(ClaimStands(state_) ? Step::FindClaim : Step::FindPublic);
    return call_.outcome;
}

void RequestChannel::Release() {
    if (state_ != State::Held) {
        return;
    }
    if (folder_.Delete(Name::Claim) == Done::Yes) {
        MoveTo(State::Idle);
        return;
    }
    // Carried out, but the folder keeps it: never carried out again, deleted at a later look.
    folder_.Keep(Name::Claim);
    MoveTo(State::KeptClaim);
}

void RequestChannel::TakeKeptFileAgain() {
    folder_.Forget();
    if (state_ == State::Kept) {
        MoveTo(State::Idle);
    }
}

void RequestChannel::KeptFileRecalled() {
    // A claim left behind is taken (or, the kept file itself, deleted) first.
    if (state_ == State::Idle) {
        MoveTo(State::Kept);
    }
}

void RequestChannel::DoLoop(Step first) {
    next_step_ = first;
    for (int steps = 0; next_step_ != Step::None; ++steps) {
        if (steps == kMaxStepsPerCall) {
            assert(false && "a call of the request channel that does not end");
            Ends(TakeOutcome::Kind::Busy);
            return;
        }
        DoStep(std::exchange(next_step_, Step::None));
    }
}

void RequestChannel::DoStep(Step step) {
    // clang-format off
    switch (step) {
        case Step::None: return;
        case Step::RetryKeptDelete: return DoRetryKeptDelete();
        case Step::LookAtClaim: return DoLookAtClaim();
        case Step::DeleteKeptClaim: return DoDeleteKeptClaim();
        case Step::LookAtPublic: return DoLookAtPublic();
        case Step::FindClaim: return DoFindClaim();
        case Step::OpenClaim: return DoOpenClaim();
        case Step::FindPublic: return DoFindPublic();
        case Step::OpenPublic: return DoOpenPublic();
        case Step::SetAsideUnclaimed: return DoSetAsideUnclaimed();
        case Step::ClaimPublic: return DoClaimPublic();
        case Step::Read: return DoRead();
        case Step::Finish: return DoFinish();
    }
    // clang-format on
}

void RequestChannel::DoRetryKeptDelete() {
    next_step_ = Step::LookAtPublic;
    if (folder_.Look(Name::Public) != Found::KeptFile) {
        folder_.Forget();  // gone, or changed: a new request
        MoveTo(State::Idle);
        return;
    }
    // Moved to the private name first: a newer file that replaced it is never deleted unread.
    if (folder_.MoveToClaim() == Done::Refused) {
        return;  // the folder still refuses
    }
    if (folder_.Look(Name::Claim) == Found::KeptFile) {
        MoveTo(State::KeptClaim);
        next_step_ = Step::DeleteKeptClaim;
        return;
    }
    folder_.Forget();  // a newer request took its place: taken next
    MoveTo(State::Claimed);
    next_step_ = Step::LookAtClaim;
}

Found RequestChannel::LookAtClaim() {
    const Found found = folder_.Look(Name::Claim);
    if (found == Found::KeptFile && state_ != State::KeptClaim) {
        MoveTo(State::KeptClaim);  // carried out already: it only has to go
    } else if ((found == Found::Request || found == Found::OddThing) &&
               state_ == State::KeptClaim) {
        MoveTo(State::Claimed);  // no longer the kept file: a request again
    }
    return found;
}

void RequestChannel::DoLookAtClaim() {
    switch (LookAtClaim()) {
        case Found::KeptFile:
            next_step_ = Step::DeleteKeptClaim;
            return;
        case Found::Request:
        case Found::OddThing:
            call_.something = true;
            return;
        case Found::Nothing:
            MoveTo(State::Idle);  // the claim went (by hand): the public name is next
            next_step_ = Step::LookAtPublic;
            return;
    }
}

void RequestChannel::DoDeleteKeptClaim() {
    // Refused, it stays the kept claim: never carried out again, deleted at a later look.
    if (folder_.Delete(Name::Claim) == Done::Yes) {
        folder_.Forget();
        MoveTo(State::Idle);
    }
    next_step_ = Step::LookAtPublic;
}

void RequestChannel::DoLookAtPublic() {
    const Found found = folder_.Look(Name::Public);
    if (found == Found::OddThing) {
        // A folder or a FIFO at the path is the site's, not ours: never moved, said once.
        if (state_ == State::Idle) {
            MoveTo(State::Blocked);
            folder_.Tell(Notice::OddThing);
        }
        return;
    }
    if (state_ == State::Blocked) {
        MoveTo(State::Idle);
    }
    if (found == Found::KeptFile && state_ == State::Idle) {
        MoveTo(State::Kept);  // left by a claim taken since: its delete is tried now
        next_step_ = Step::RetryKeptDelete;
        return;
    }
    call_.something = found == Found::Request && folder_.Quiet();
}

void RequestChannel::DoFindClaim() {
    next_step_ = Step::FindPublic;
    switch (LookAtClaim()) {
        case Found::Nothing:
            MoveTo(State::Idle);
            return;
        case Found::OddThing:
            SetAsideOrEnd(Aside::NotRegular, TakeOutcome::Kind::Failed);
            return;
        case Found::KeptFile:
            return;  // the public name is next
        case Found::Request:
            next_step_ = Step::OpenClaim;
            return;
    }
}

void RequestChannel::DoOpenClaim() {
    call_.opened = Name::Claim;
    const Opened opened = folder_.Open(Name::Claim);
    switch (opened) {
        case Opened::Yes:
            next_step_ = Step::Read;
            return;
        case Opened::Busy:
            Ends(TakeOutcome::Kind::Busy);
            return;
        case Opened::BusyTooLong:
            SetAsideOrEnd(Aside::BusyTooLong, TakeOutcome::Kind::Busy);
            return;
        case Opened::Unreadable:
            SetAsideAndFail(Aside::Unreadable);
            return;
        case Opened::Failed:
        case Opened::FailedTooOften:
            ClaimFailed(opened == Opened::FailedTooOften);
            return;
    }
}

void RequestChannel::DoFindPublic() {
    if (folder_.Look(Name::Public) != Found::Request) {
        Ends(TakeOutcome::Kind::Nothing);
        return;
    }
    if (state_ == State::Kept) {
        // The kept file changed: a new request, and the kept version is gone.
        folder_.Forget();
        MoveTo(State::Idle);
    }
    next_step_ = Step::OpenPublic;
}

void RequestChannel::DoOpenPublic() {
    call_.opened = Name::Public;
    switch (folder_.Open(Name::Public)) {
        case Opened::Yes:
            next_step_ = Step::ClaimPublic;
            return;
        case Opened::Busy:
        case Opened::BusyTooLong:
            Ends(TakeOutcome::Kind::Busy);
            return;
        case Opened::Unreadable:
            next_step_ = Step::SetAsideUnclaimed;
            return;
        case Opened::Failed:
        case Opened::FailedTooOften:
            Ends(TakeOutcome::Kind::Failed);
            return;
    }
}

void RequestChannel::DoSetAsideUnclaimed() {
    Ends(TakeOutcome::Kind::Failed);
    if (ClaimStands(state_)) {
        return;  // the private name is taken, and one version is kept: it waits until free
    }
    if (folder_.MoveToClaim() == Done::Yes) {
        MoveTo(State::Claimed);
        SetAsideAndFail(Aside::Unreadable);
        return;
    }
    // The folder keeps it: said once, and left alone until it changes.
    folder_.KeepUnreadable();
    MoveTo(State::Kept);
}

void RequestChannel::DoClaimPublic() {
    const Claimed claimed = folder_.ClaimOpened();
    switch (claimed) {
        case Claimed::Yes:
        case Claimed::Superseded:
            if (state_ == State::KeptClaim) {
                folder_.Forget();  // the kept claim was replaced: it is gone
            }
            MoveTo(State::Claimed);
            call_.opened = Name::Claim;
            next_step_ = claimed == Claimed::Yes ? Step::Read : Step::OpenClaim;
            return;
        case Claimed::InPlace:
            if (ClaimStands(state_)) {
                // The kept claim (or one that could not be set aside) stands: read in place, this
                // could be a second file that the folder keeps, and one version is kept. It waits
                // until the folder lets the claim go (or lets it be claimed over).
                Ends(TakeOutcome::Kind::Busy);
                return;
            }
            next_step_ = Step::Read;
            return;
        case Claimed::Gone:
        case Claimed::Failed:
            Ends(TakeOutcome::Kind::Failed);
            return;
    }
}

void RequestChannel::DoRead() {
    const bool claim = call_.opened == Name::Claim;
    const Read read = folder_.ReadOpened();
    if (!claim && read != Read::Request && read != Read::Empty) {
        // Read in place: only a claim is ever set aside; the file waits for the next take.
        const bool busy = read == Read::Disturbed || read == Read::BusyTooLong;
        Ends(busy ? TakeOutcome::Kind::Busy : TakeOutcome::Kind::Failed);
        return;
    }
    switch (read) {
        case Read::Disturbed:
            Ends(TakeOutcome::Kind::Busy);
            return;
        case Read::BusyTooLong:
            SetAsideOrEnd(Aside::BusyTooLong, TakeOutcome::Kind::Busy);
            return;
        case Read::Failed:
        case Read::FailedTooOften:
            ClaimFailed(read == Read::FailedTooOften);
            return;
        case Read::CutShort:
            SetAsideAndFail(Aside::CutShort);
            return;
        case Read::Empty:
            if (state_ == State::LeftBehind) {
                SetAsideAndFail(Aside::EmptyLeftBehind);
                return;
            }
            break;
        case Read::Request:
        case Read::Rest:
            break;
    }
    // A claim of an earlier run stays one until the caller has it.
    const bool from_earlier_run = claim && state_ == State::LeftBehind;
    if (!folder_.HandOver(from_earlier_run)) {
        Ends(TakeOutcome::Kind::Failed);
        return;
    }
    if (from_earlier_run) {
        MoveTo(State::Claimed);
    }
    call_.outcome = {TakeOutcome::Kind::Taken, from_earlier_run};
    next_step_ = Step::Finish;
}

void RequestChannel::DoFinish() {
    const bool claim = call_.opened == Name::Claim;
    if (claim && call_.finish == Finish::Hold) {
        folder_.Hold();
        MoveTo(State::Held);
        return;
    }
    // Read in place (the folder refuses renames), a request is finished at once, held or not.
    if (folder_.Delete(call_.opened) == Done::Yes) {
        if (claim) {
            MoveTo(State::Idle);
        }
        return;
    }
    // Taken, but the folder keeps it: never taken again, its delete retried at each poll.
    folder_.Keep(call_.opened);
    MoveTo(claim ? State::KeptClaim : State::Kept);
}

void RequestChannel::ClaimFailed(bool too_often) {
    if (too_often) {
        SetAsideAndFail(Aside::FailedTooOften);
        return;
    }
    Ends(TakeOutcome::Kind::Failed);
    // Back under its public name while that is free, so that the request is not held up in a
    // name only we know; otherwise the claim is taken first at the next call. A claim that an
    // earlier run left stays where it is: it is the rest of that run's request, and back at the
    // public name it would pass for a new one.
    if (state_ == State::Claimed && folder_.MoveBackToPublic() == Done::Yes) {
        MoveTo(State::Idle);
    }
}

void RequestChannel::SetAsideOrEnd(Aside why, TakeOutcome::Kind otherwise) {
    // The public name comes next only once the private one is free: a claim over what stands
    // there would replace it unread.
    if (folder_.SetAside(why) == Done::Yes) {
        MoveTo(State::Idle);
        next_step_ = Step::FindPublic;
        return;
    }
    Ends(otherwise);
}

void RequestChannel::SetAsideAndFail(Aside why) {
    Ends(TakeOutcome::Kind::Failed);
    if (folder_.SetAside(why) == Done::Yes) {
        MoveTo(State::Idle);
    }
}

void RequestChannel::MoveTo(State next) {
    // A move that is not listed is a fault of ours: caught in debug builds, said, never made.
    assert(MoveListed(state_, next) && "a move the request channel does not make");
    if (!MoveListed(state_, next)) {
        folder_.Tell(Notice::MoveRefused);
        return;
    }
    state_ = next;
}

}  // namespace channel
