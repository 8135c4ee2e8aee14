#include "channel/request_channel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "tests/support/seeds.h"

namespace {

using channel::Found;
using channel::Name;
using channel::State;

constexpr State kStates[] = {State::Idle,       State::Blocked, State::Kept,     State::Claimed,
                             State::LeftBehind, State::Held,    State::KeptClaim};

// The rules that the list of moves must keep, each said as a rule of the channel, not as a copy
// of the list: a list that allowed more would break them.
TEST(RequestChannelMoves, KeepWhatIsCarriedOutCarriedOutAndWhatIsOddAlone) {
    for (const State from : kStates) {
        for (const State to : kStates) {
            const bool listed = channel::MoveListed(from, to);
            const std::string move =
                std::string(channel::NameOf(from)) + " -> " + channel::NameOf(to);
            // Staying is no move.
            EXPECT_FALSE(listed && from == to) << move;
            // A claim of an earlier run is only ever found at start.
            EXPECT_FALSE(listed && to == State::LeftBehind) << move;
            // An odd thing at the public name is never moved: nothing else happens while it
            // stands, and only a look at the public name starts or ends it.
            EXPECT_FALSE(listed && to == State::Blocked && from != State::Idle) << move;
            EXPECT_FALSE(listed && from == State::Blocked && to != State::Idle) << move;
            // What was carried out and kept by the folder is never carried out again: it is
            // never held, nor left behind; only a newer request (Claimed) or its going leaves it.
            const bool carried_out = from == State::Kept || from == State::KeptClaim;
            EXPECT_FALSE(listed && carried_out && (to == State::Held || to == State::Blocked))
                << move;
            // Only a claim that was just read is held.
            EXPECT_FALSE(listed && to == State::Held && from != State::Claimed) << move;
            // Every state can be left, and every state but the first can be reached.
        }
    }
    for (const State state : kStates) {
        bool left = false, reached = false;
        for (const State other : kStates) {
            left = left || channel::MoveListed(state, other);
            reached = reached || channel::MoveListed(other, state);
        }
        EXPECT_TRUE(left) << channel::NameOf(state);
        EXPECT_TRUE(reached || state == State::LeftBehind) << channel::NameOf(state);
    }
}

// A folder in memory whose every answer may go either way, drawn from a seed: the channel's
// decisions are explored over any order of outcomes, far more of them than a real folder gives
// in the same time. Each file is a number; a negative one is an odd thing (a FIFO, a folder).
class RandomFolder : public channel::ChannelFolder {
  public:
    explicit RandomFolder(unsigned seed) : random_(seed) {}

    // From now on every call succeeds: the channel must then take what waits.
    bool calm = false;
    std::optional<int> public_file, claim_file, kept;
    // How often each request was handed over as new (not as the rest of an earlier run's).
    std::map<int, int> handed_as_new;
    // Requests that were carried out whole: handed over, and their take finished or released.
    std::set<int> carried_out;
    std::string broken;
    std::string trace;  // what happened, for a seed that fails
    int next_file = 1;

    void Note(const std::string& what) {
        auto word = [](const std::optional<int>& file) {
            return file ? std::to_string(*file) : std::string("-");
        };
        trace += what + "  [public " + word(public_file) + ", claim " + word(claim_file) +
                 ", kept " + word(kept) + "]\n";
    }

    void Drop() { public_file = next_file++; }
    void DropOddThing() { public_file = -next_file++; }
    // The file that the channel holds since its last take, carried out now.
    void CarriedOut() {
        if (last_handed_) {
            carried_out.insert(*last_handed_);
        }
        last_handed_.reset();
    }

    bool Answers() override { return !Roll(12); }
    Found Look(Name name) override {
        const std::optional<int>& file = At(name);
        if (!file) {
            return Found::Nothing;
        }
        if (*file < 0) {
            return Found::OddThing;
        }
        return kept == file ? Found::KeptFile : Found::Request;
    }
    bool Quiet() override { return !Roll(4); }
    channel::Opened Open(Name name) override {
        opened_ = At(name);
        opened_at_ = name;
        if (!opened_) {
            return channel::Opened::Failed;
        }
        if (*opened_ < 0) {
            return channel::Opened::Unreadable;
        }
        static constexpr channel::Opened kTroubles[] = {
            channel::Opened::Busy, channel::Opened::BusyTooLong, channel::Opened::Unreadable,
            channel::Opened::Failed, channel::Opened::FailedTooOften};
        return Roll(3) ? kTroubles[random_() % 5] : channel::Opened::Yes;
    }
    channel::Claimed ClaimOpened() override {
        if (Roll(6)) {
            return channel::Claimed::InPlace;
        }
        if (!public_file || *public_file < 0 || Roll(20)) {
            return public_file ? channel::Claimed::Failed : channel::Claimed::Gone;
        }
        claim_file = public_file;
        public_file.reset();
        opened_at_ = Name::Claim;
        return opened_ == claim_file ? channel::Claimed::Yes : channel::Claimed::Superseded;
    }
    channel::Done MoveToClaim() override { return Move(public_file, claim_file); }
    channel::Done MoveBackToPublic() override { return Move(claim_file, public_file); }
    channel::Read ReadOpened() override {
        static constexpr channel::Read kTroubles[] = {
            channel::Read::Empty,       channel::Read::CutShort, channel::Read::Disturbed,
            channel::Read::BusyTooLong, channel::Read::Failed,   channel::Read::FailedTooOften};
        if (opened_ != At(opened_at_)) {
            return channel::Read::Disturbed;  // replaced meanwhile
        }
        return Roll(3) ? kTroubles[random_() % 6] : channel::Read::Request;
    }
    bool HandOver(bool from_earlier_run) override {
        Note("hand over " + std::to_string(*opened_) + (from_earlier_run ? " (earlier run)" : ""));
        if (Roll(10)) {
            return false;
        }
        if (carried_out.count(*opened_)) {
            broken = "request " + std::to_string(*opened_) + " was carried out again";
        }
        if (!from_earlier_run && ++handed_as_new[*opened_] > 1) {
            broken = "request " + std::to_string(*opened_) + " was taken twice as new";
        }
        last_handed_ = opened_;
        return true;
    }
    void Hold() override {}
    channel::Done Delete(Name name) override {
        if (Roll(4)) {
            return channel::Done::Refused;
        }
        At(name).reset();
        return channel::Done::Yes;
    }
    channel::Done SetAside(channel::Aside) override {
        if (Roll(4)) {
            return channel::Done::Refused;
        }
        claim_file.reset();
        return channel::Done::Yes;
    }
    void Keep(Name name) override {
        kept = At(name);
        Note("keep");
    }
    void KeepUnreadable() override { kept = public_file; }
    void Forget() override {
        kept.reset();
        Note("forget");
    }
    void Tell(channel::Notice notice) override {
        if (notice == channel::Notice::MoveRefused) {
            broken = "a move that is not listed";
        }
    }

  private:
    bool Roll(unsigned chance) { return !calm && random_() % chance == 0; }
    std::optional<int>& At(Name name) { return name == Name::Public ? public_file : claim_file; }
    channel::Done Move(std::optional<int>& from, std::optional<int>& to) {
        if (!from || to || Roll(3)) {
            return channel::Done::Refused;
        }
        to = std::exchange(from, std::nullopt);
        return channel::Done::Yes;
    }

    std::mt19937 random_;
    std::optional<int> opened_;
    Name opened_at_ = Name::Public;
    std::optional<int> last_handed_;
};

// One run of the program after another over the random folder: requests and odd things come,
// calls are taken, held and released, the program ends at any point between two calls. No
// request carried out is carried out again, none is taken twice as new, no move outside the
// list is tried, and once the folder calms down, what waits is taken. A failing seed prints
// what happened. Seeds that found faults, kept in the range: 1 (a rest read in place treated as
// a claim's), 2 (a claim of an earlier run, refused by its caller or failing once, then taken
// as new), 137 (a claim that could not be set aside, and a request beside it read in place and
// kept: two kept files, one version recorded), 338 (the next claim renamed over such a claim,
// which was lost unread).
TEST(RequestChannelDecisions, NeverCarryARequestOutTwiceAndNeverStopTaking) {
    const unsigned kSeeds = testing_support::SeedsToRun(20000);
    constexpr int kSteps = 200;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        RandomFolder folder(seed);
        std::mt19937 world(seed * 7919);
        auto start = [&] {
            auto core =
                std::make_unique<channel::RequestChannel>(folder, folder.claim_file.has_value());
            if (folder.kept &&
                (folder.kept == folder.public_file || folder.kept == folder.claim_file)) {
                core->KeptFileRecalled();
            }
            return core;
        };
        std::unique_ptr<channel::RequestChannel> core = start();
        auto take = [&](channel::Finish finish) {
            const channel::TakeOutcome taken = core->Take(finish);
            folder.Note(std::string("took, now ") + channel::NameOf(core->Current()));
            if (taken.kind == channel::TakeOutcome::Kind::Taken &&
                finish == channel::Finish::Delete) {
                folder.CarriedOut();
            }
        };
        for (int step = 0; step < kSteps && folder.broken.empty(); ++step) {
            if (core->Holding()) {
                // The caller carries the held request out, or the program ends meanwhile.
                if (world() % 3 == 0) {
                    core = start();
                } else {
                    core->Release();
                    folder.CarriedOut();
                }
                continue;
            }
            switch (world() % 8) {
                case 0:
                    folder.Drop();
                    folder.Note("drop");
                    break;
                case 1:
                    if (world() % 4 == 0) {
                        folder.DropOddThing();
                    } else if (folder.public_file && *folder.public_file < 0) {
                        folder.public_file.reset();  // the odd thing went
                    }
                    break;
                case 2:
                    core = start();  // the program ended and started again
                    folder.Note("restart");
                    break;
                default:
                    folder.Note(std::string("poll from ") + channel::NameOf(core->Current()));
                    if (core->Poll()) {
                        take(world() % 2 ? channel::Finish::Hold : channel::Finish::Delete);
                    }
                    break;
            }
        }
        ASSERT_EQ(folder.broken, "") << "seed " << seed << "\n" << folder.trace;
        // Calm: every call succeeds. What waits is taken within a few polls.
        folder.calm = true;
        if (core->Holding()) {
            core->Release();
            folder.CarriedOut();
        }
        if (folder.public_file && *folder.public_file < 0) {
            folder.public_file.reset();
        }
        folder.Drop();
        const int last = *folder.public_file;
        for (int poll = 0; poll < 10 && folder.handed_as_new.count(last) == 0; ++poll) {
            if (core->Poll()) {
                take(channel::Finish::Delete);
            }
        }
        EXPECT_EQ(folder.handed_as_new.count(last), 1u)
            << "seed " << seed << ": the channel stopped taking requests (state "
            << channel::NameOf(core->Current()) << ")";
        ASSERT_EQ(folder.broken, "") << "seed " << seed;
    }
}

}  // namespace
