/*
 * Puts the channel's decisions to work on the folder and hands the result to the caller. A take
 * runs between BeginTake and EndTake on files_, with the channel's outcome deciding whether the
 * caller gets content, an empty result or an exception. The optional watch only tells whether
 * polls may rest.
 */
#include "platform/requests/dropped_file.h"

namespace platform {

// channel_ is built from files_, so files_ must stay declared before it.
DroppedFile::DroppedFile(const std::string& path, ReadLimit limit, const Clock& clock,
                         WriterCheck check, ChannelDisk& disk)
    : files_(path, limit, clock, check, disk),
      // A claim left by an earlier run is still a request.
      channel_(files_, files_.AnythingAt(channel::Name::Claim)) {}

void DroppedFile::RecordKeptFilesIn(const std::string& folder) {
    if (files_.RecordKeptFilesIn(folder)) {
        channel_.KeptFileRecalled();
    }
}

void DroppedFile::WatchFolder(std::function<void()> on_change) {
    watch_ = std::make_unique<FolderWatch>(files_.PublicPath(), std::move(on_change));
}

bool DroppedFile::Poll() {
    // A change from now on is one that this poll may not have seen.
    if (watch_) {
        watch_->ClearChanged();
    }
    return channel_.Poll();
}

bool DroppedFile::MayRest() const {
    return watch_ && watch_->Watching() && !watch_->Changed() && Current() == State::Idle &&
           !files_.FolderBehind() && !files_.AnythingAt(channel::Name::Public);
}

TakenRequest DroppedFile::Take(const BeforeDelete& before_delete) {
    return TakeAny(channel::Finish::Delete, before_delete);
}

TakenRequest DroppedFile::TakeAndHold() {
    return TakeAny(channel::Finish::Hold, {});
}

TakenRequest DroppedFile::TakeAny(channel::Finish finish, const BeforeDelete& before_delete) {
    // files_ is given the address of before_delete, so that object must live until the take is
    // over; the temporary from TakeAndHold does.
    files_.BeginTake(&before_delete);
    const channel::TakeOutcome outcome = channel_.Take(finish);
    switch (outcome.kind) {
        case channel::TakeOutcome::Kind::Nothing:
            files_.EndTake();
            return {};
        case channel::TakeOutcome::Kind::Busy:
            files_.EndTake();
            return {TakenRequest::Outcome::Busy, {}, false};
        case channel::TakeOutcome::Kind::Taken:
            return {TakenRequest::Outcome::Taken, files_.EndTake(), outcome.from_earlier_run};
        case channel::TakeOutcome::Kind::Failed:
            break;
    }
    // Only a Failed outcome breaks out of the switch to get here.
    files_.ThrowFailure();
}

void DroppedFile::CutDownTo(std::string_view rest) {
    // When TakeAndHold had to read the request in place, nothing is held and this does nothing.
    if (channel_.Holding()) {
        files_.CutDownTo(rest);
    }
}

}  // namespace platform
