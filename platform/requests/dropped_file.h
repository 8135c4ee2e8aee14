#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "channel/request_channel.h"
#include "platform/requests/channel_files.h"
#include "platform/requests/folder_probe.h"
#include "platform/requests/folder_watch.h"
#include "platform/system/clock.h"
#include "platform/system/files.h"

namespace platform {

// What a take gave: nothing to take, a writer still at work (try again later), or a request.
struct TakenRequest {
    enum class Outcome { Nothing, Busy, Taken };
    Outcome outcome = Outcome::Nothing;
    std::string content;
    // The rest of a request that an earlier run of the program claimed or held when it ended.
    bool from_earlier_run = false;

    bool Taken() const { return outcome == Outcome::Taken; }
};

// Takes a file that another program drops at a fixed path as a request, so that a newer
// request written meanwhile is never deleted unread, a request carried out is never carried out
// again, and no odd file can hang the channel:
//   1. open the file (regular files only, up to the limit) with a read lease, refused while a
//      writer has it open; without a lease, the file must look the same at two polls
//      kQuietMillis apart (QuietFileRule);
//   2. claim it by renaming it to a private name beside it ("folder/.NAME.infoscreen-taken");
//      a writer that comes after this creates a fresh file under the public name;
//   3. read the claimed file whole and delete it; or, for a request that is carried out in
//      steps (TakeAndHold), keep it claimed, cut down to what is left after each step, until
//      the last step is done, so that no end of the program, not even a power cut, loses the
//      rest (HeldClaim).
// The decisions (which name is looked at, what is taken, set aside, kept) are the channel's
// (channel::RequestChannel, its states and moves); this class carries them out on the folder
// (ChannelFiles) and watches the folder.
class DroppedFile {
  public:
    using State = channel::State;
    using BeforeDelete = platform::BeforeDelete;
    using Tally = RequestTally;

    // The path is one of this system (see LocalPath for one written in a file). The clock
    // times the quiet-file rule; the disk is the system's but in the channel's tests.
    DroppedFile(const std::string& path, ReadLimit limit, const Clock& clock,
                WriterCheck check = WriterCheck::Lease, ChannelDisk& disk = SystemDisk());

    // Looks at the folder and returns true when there is something to take: one stat of the
    // public path, plus one of the private name while a claim stands. Where the last request
    // came without a lease, a new one counts only once it has been quiet for kQuietMillis.
    // While a taken file is kept by its folder, tries its delete again (claimed first, so that
    // a newer file that replaced it meanwhile is never deleted unread): a queue program that
    // waits for the file to go sees it go once the folder lets us.
    [[nodiscard]] bool Poll();
    // Watches the request's folder (FolderWatch): `on_change` is called, from the watch's thread,
    // when a request may have come.
    void WatchFolder(std::function<void()> on_change);
    // After a poll: true when the polls may rest until a change, as the folder is watched and
    // there is nothing to look at: Idle, with nothing at the public name, and no change seen
    // since the poll began.
    [[nodiscard]] bool MayRest() const;
    // On a network folder, each poll first asks whether the folder answers (FolderProbe), so
    // that a file server that went away holds no poll up; this probe asks in its place (tests).
    void ProbeFolderWith(std::unique_ptr<FolderProbe> probe) { files_.ProbeWith(std::move(probe)); }
    // Reads the watch's pending events at once (tests on virtual time).
    void DrainEvents() {
        if (watch_) {
            watch_->Drain();
        }
    }

    // Takes the oldest request; its file is gone afterwards (or kept by its folder, and then
    // never taken again). `before_delete` runs once the content is read and before the file goes.
    // Throws FileError when the request can be neither opened nor read, and what
    // `before_delete` throws (the file then stays for the next take).
    [[nodiscard]] TakenRequest Take(const BeforeDelete& before_delete = {});
    // Takes the oldest request as Take does, but holds it: it stays under the private name,
    // synced to the disk with its folder, while the caller carries it out, and is taken again
    // first after any end of the program. Where the folder refuses renames, the request is
    // read in place and finished at once, as by Take, and nothing is held.
    [[nodiscard]] TakenRequest TakeAndHold();
    // The held request stands for `rest` only from now on: written whole beside the claim,
    // synced, renamed over it, the folder synced. A failure is logged; the claim then keeps
    // what it had (a step may be carried out twice, never lost).
    void CutDownTo(std::string_view rest);
    // The held request is carried out: its claim goes. Where the folder will not let it go, it
    // is the kept claim from then on (recorded as such): never carried out again, not after a
    // restart either, and deleted at a later look.
    void Release() { channel_.Release(); }

    // A kept file counts as new again: the next Take reads it.
    void TakeKeptFileAgain() { channel_.TakeKeptFileAgain(); }

    // Keeps the version of a kept file in a record in `folder` as well, so that it is not taken
    // again after a restart either; the record goes once the file does. Reads what an earlier
    // run recorded.
    void RecordKeptFilesIn(const std::string& folder);

    State Current() const { return channel_.Current(); }
    const Tally& Counts() const { return files_.Counts(); }

  private:
    TakenRequest TakeAny(channel::Finish finish, const BeforeDelete& before_delete);

    ChannelFiles files_;
    channel::RequestChannel channel_;
    std::unique_ptr<FolderWatch> watch_;  // none: the polls never rest
};

}  // namespace platform
