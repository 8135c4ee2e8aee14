#pragma once

namespace channel {

// The two names of a request channel: the public one, where another program drops a request,
// and the private one beside it ("folder/.NAME.infoscreen-taken"), where a request is claimed.
enum class Name { Public, Claim };

// What a look at a name found.
enum class Found {
    Nothing,
    // A regular file that is a request (at the private name: a claim to take).
    Request,
    // The very version that was taken and that the folder kept.
    KeptFile,
    // A folder, a FIFO, a device or a socket.
    OddThing,
};

// How opening a file to take it went.
enum class Opened {
    Yes,
    // A writer has it open, or (without a lease) it changed too lately: try again later.
    Busy,
    // The claim has been busy that way for too long while a newer request waits.
    BusyTooLong,
    // It can never be read: no regular file, larger than the limit.
    Unreadable,
    // It could not be opened this time.
    Failed,
    // The claim failed this way for the third take in a row.
    FailedTooOften,
};

// How claiming the opened public file (renaming it to the private name) went.
enum class Claimed {
    Yes,
    // The private name holds a newer version than the one opened (the writer replaced the file
    // between the open and the rename): that one is taken.
    Superseded,
    // The folder refuses renames: the file is read where it is.
    InPlace,
    // The file went before it could be claimed.
    Gone,
    // The rename failed otherwise.
    Failed,
};

// What reading the opened file whole gave.
enum class Read {
    Request,
    // An empty file.
    Empty,
    // The rest of a request that was carried out in steps, whole.
    Rest,
    // The rest of a request, cut short while it was written: no request at all.
    CutShort,
    // A writer opened the file meanwhile: what it writes is read next time.
    Disturbed,
    // The claim has been disturbed that way for too long while a newer request waits.
    BusyTooLong,
    Failed,
    FailedTooOften,
};

// How a delete, a move or a setting aside went.
enum class Done { Yes, Refused };

// Why a claim is set aside.
enum class Aside { NotRegular, Unreadable, BusyTooLong, FailedTooOften, CutShort, EmptyLeftBehind };

// What the channel says once, as it happens.
enum class Notice {
    // An odd thing stands at the public name.
    OddThing,
    // A fault of ours: a move that the channel does not make was refused.
    MoveRefused,
};

// Whether a taken claim goes at once or is held until it is released.
enum class Finish { Delete, Hold };

// What a take gave.
struct TakeOutcome {
    enum class Kind {
        Nothing,
        // A writer is at work: try again later.
        Busy,
        Taken,
        // The request cannot be taken now (why is the folder's to say).
        Failed,
    };
    Kind kind = Kind::Nothing;
    // Taken: the rest of a request that an earlier run of the program claimed or held.
    bool from_earlier_run = false;
};

// What the request channel's decisions (RequestChannel) are carried out on: the folder of the
// request, as the program sees it. Each call does one thing and says how it went; it never
// decides what comes next.
class ChannelFolder {
  public:
    virtual ~ChannelFolder() = default;

    // False when the folder does not answer now (a file server gone away): nothing is looked
    // at. Also puts on the disk what a power cut could still undo.
    virtual bool Answers() = 0;
    virtual Found Look(Name name) = 0;
    // The request that the last look found at the public name is written whole: a lease vouches
    // for it, or it has not changed for long enough.
    virtual bool Quiet() = 0;

    virtual Opened Open(Name name) = 0;
    // Renames the opened public file to the private name.
    virtual Claimed ClaimOpened() = 0;
    // Moves what stands at one name to the other, while nothing stands there.
    virtual Done MoveToClaim() = 0;
    virtual Done MoveBackToPublic() = 0;
    virtual Read ReadOpened() = 0;
    // The request read is handed to the caller, before its file goes; false when the caller
    // refused it (its file stays for the next take).
    virtual bool HandOver(bool from_earlier_run) = 0;
    // The claim read stays, synced, while the caller carries it out.
    virtual void Hold() = 0;
    // Deletes the file at the name (the one opened, during a take).
    virtual Done Delete(Name name) = 0;
    virtual Done SetAside(Aside why) = 0;

    // The file at the name was taken and its folder keeps it: its version is recorded, so that
    // it is never taken again.
    virtual void Keep(Name name) = 0;
    // The public file can neither be read nor set aside: recorded the same way (said once).
    virtual void KeepUnreadable() = 0;
    // No version is kept from now on.
    virtual void Forget() = 0;
    virtual void Tell(Notice notice) = 0;
};

}  // namespace channel
