// The request channel (DroppedFile, its decisions and the files it carries them out on) over a
// disk in memory (MemoryDisk), driven through random sequences from a seed as the announcer
// drives it (TakeAndHold, CutDownTo after each sound, Release), with the faults that a real
// folder cannot be made to show on demand: a power cut at any call that changes the disk (what
// was not synced is lost, as after a crash of a journaling file system), the program killed at
// any such call, a folder that refuses renames and deletes for a poll, a disk taken for NFS (no
// rename without replacing, no lease), a writer holding the file open, a FIFO at the request's
// name. After every step: no sound of a call is played twice but one that the claim on the
// disk still held when the program ended (or that a power cut brought back at the public name,
// undoing a rewrite in place); nothing but the request, the channel's private names
// and its records is renamed or deleted (not the site's file, not the FIFO); and once the faults
// are over, every call written has been played whole or was replaced unread (but one read in
// place, which nothing holds, whose rest an end lost). A failing seed prints what happened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/requests/dropped_file.h"
#include "tests/support/memory_disk.h"
#include "tests/support/seeds.h"

namespace {

using platform::DroppedFile;
using testing_support::MemoryDisk;
using testing_support::PowerCut;

constexpr platform::ReadLimit kLimit{1 * platform::kMebibyte, "a call file"};
constexpr int kSeeds = testing_support::SeedsToRun(10000);
constexpr int kStepsPerSeed = 120;

const std::string kRequest = "box/call.txt";
const std::string kClaim = "box/.call.txt.infoscreen-taken";
const std::string kRefused = "box/.call.txt.infoscreen-refused";
const std::string kTemporary = "box/.queue.tmp";
const std::string kSiteFile = "box/keep.txt";

// The program is killed in the middle of a disk call: what the disk has stays.
struct Killed {};

class PowerCutWorld {
  public:
    explicit PowerCutWorld(std::uint32_t seed) : random_(seed) {
        disk_.nfs = Roll(4) == 0;
        disk_.Write(kSiteFile, "the site's own");
        disk_.SyncFile(kSiteFile);
        disk_.SyncFolder("box");
        disk_.before_change = [this](const std::string& call, const std::string& path) {
            Watch(call, path);
            if (strike_ && Roll(strike_) == 0) {
                strike_ = 0;
                if (Roll(2) == 0) {
                    throw PowerCut{};
                }
                throw Killed{};
            }
        };
        Start();
    }

    const std::string& Broken() const { return broken_; }
    const std::string& Log() const { return log_; }

    void Run(int steps) {
        for (int step = 0; step < steps && broken_.empty(); ++step) {
            clock_.Advance(platform::kQuietMillis);
            switch (Roll(8)) {
                case 0:
                case 1:
                    Drop();
                    break;
                case 2:
                    StartWritingInPlace();
                    break;
                case 3:
                    FinishWritingInPlace();
                    break;
                case 4:
                    OddThingComesOrGoes();
                    break;
                default:
                    Poll(/*faults=*/true);
                    break;
            }
        }
    }

    // The faults are over: every call written was played whole, or replaced unread.
    void Settle() {
        Note("settling");
        FinishWritingInPlace();
        if (disk_.OddThingAt(kRequest)) {
            disk_.Remove(kRequest);
            disk_.SyncFolder("box");
        }
        for (int poll = 0; poll < 20 && broken_.empty(); ++poll) {
            clock_.Advance(platform::kQuietMillis);
            Poll(/*faults=*/false);
        }
        for (const auto& [call, fate] : fates_) {
            if (rest_lost_.count(call)) {
                continue;
            }
            if (fate == Fate::Pending) {
                Break("call " + std::to_string(call) + " was never taken");
            }
            if (fate != Fate::Taken) {
                continue;
            }
            for (int sound = 1; sound <= 3; ++sound) {
                if (!played_.count(Sound(call, sound))) {
                    Break("\"" + Sound(call, sound) + "\" of a call taken was never played");
                }
            }
        }
    }

  private:
    enum class Fate { Pending, Taken, Replaced };

    int Roll(int sides) { return int(random_() % std::uint32_t(sides)); }
    void Note(const std::string& what) { log_ += "  " + what + "\n"; }
    void Break(const std::string& rule) {
        if (broken_.empty()) {
            broken_ = rule;
        }
    }
    static std::string Sound(int call, int sound) {
        return std::to_string(call) + "." + std::to_string(sound);
    }
    static std::string CallText(int call) {
        return Sound(call, 1) + "\r\n" + Sound(call, 2) + "\r\n" + Sound(call, 3) + "\r\n";
    }

    void Start() {
        channel_ = std::make_unique<DroppedFile>(kRequest, kLimit, clock_,
                                                 platform::WriterCheck::Lease, disk_);
        channel_->RecordKeptFilesIn("state");
    }

    // Only the request (while it is a regular file), the channel's own names and its records.
    void Watch(const std::string& call, const std::string& path) {
        if (call == "fsync") {
            return;
        }
        if (path == kSiteFile || path == kTemporary) {
            Break(call + " of the site's \"" + path + "\"");
        } else if (path == kRequest && disk_.OddThingAt(kRequest)) {
            Break(call + " of the FIFO at the request's name");
        } else if (path != kRequest && path != kClaim && path != kRefused &&
                   path.rfind("state/", 0) != 0) {
            Break(call + " of \"" + path + "\"");
        }
    }

    // A queue program that writes a call whole, syncs it, and renames it into place.
    void Drop() {
        if (writing_ || disk_.OddThingAt(kRequest)) {
            return;
        }
        const int call = next_call_++;
        ReplacedUnread();
        disk_.Write(kTemporary, CallText(call));
        disk_.SyncFile(kTemporary);
        disk_.RenameAsWriter(kTemporary, kRequest);
        disk_.SyncFolder("box");
        fates_[call] = Fate::Pending;
        at_public_ = call;
        Note("dropped call " + std::to_string(call));
    }

    // One that opens the file in place and writes it in a while (never on NFS, where nothing
    // tells a writer at work: there a writer must not pause).
    void StartWritingInPlace() {
        if (writing_ || disk_.nfs || disk_.OddThingAt(kRequest)) {
            return;
        }
        ReplacedUnread();
        writing_ = next_call_++;
        disk_.OpenForWriting(kRequest);
        disk_.Write(kRequest, "", /*in_place=*/true);
        Note("writing call " + std::to_string(writing_) + " in place");
    }

    void FinishWritingInPlace() {
        if (!writing_) {
            return;
        }
        if (!disk_.Content(kRequest)) {
            writing_ = 0;  // a power cut took the empty file away: this writer gave up
            return;
        }
        disk_.Write(kRequest, CallText(writing_), /*in_place=*/true);
        disk_.SyncFile(kRequest);
        disk_.SyncFolder("box");
        disk_.CloseForWriting(kRequest);
        fates_[writing_] = Fate::Pending;
        at_public_ = writing_;
        Note("wrote call " + std::to_string(writing_));
        writing_ = 0;
    }

    // A call still at the public name, not yet claimed, is replaced by the next one (a power
    // cut may have brought one back there).
    void ReplacedUnread() {
        at_public_ = 0;
        const std::optional<std::string> there = disk_.Content(kRequest);
        if (!there || there->empty()) {
            return;
        }
        const int call = std::atoi(there->c_str());
        if (*there == CallText(call) && fates_.count(call) && fates_[call] == Fate::Pending) {
            fates_[call] = Fate::Replaced;
        }
    }

    void OddThingComesOrGoes() {
        if (disk_.OddThingAt(kRequest)) {
            disk_.Remove(kRequest);
            Note("the FIFO went");
        } else if (!writing_ && !disk_.AnythingAt(kRequest)) {
            disk_.PutOddThing(kRequest);
            Note("a FIFO at the request's name");
        } else {
            return;
        }
        disk_.SyncFolder("box");
    }

    void Poll(bool faults) {
        disk_.refusing = faults && Roll(5) == 0;
        strike_ = faults && Roll(6) == 0 ? 1 + Roll(6) : 0;
        Note(std::string("poll") + (disk_.refusing ? ", the folder refusing" : "") +
             (strike_ ? ", an end within " + std::to_string(strike_) + " calls" : ""));
        try {
            if (channel_->Poll()) {
                CarryOutCall();
            }
        } catch (const PowerCut&) {
            Ended(/*power_cut=*/true);
        } catch (const Killed&) {
            Ended(/*power_cut=*/false);
        } catch (const platform::FileError&) {
            // a writer at work, nothing to take after all: the next poll
        }
        disk_.refusing = false;
        strike_ = 0;
    }

    void CarryOutCall() {
        const platform::TakenRequest taken = channel_->TakeAndHold();
        if (!taken.Taken()) {
            return;
        }
        const bool held = channel_->Current() == DroppedFile::State::Held;
        std::vector<std::string> sounds;
        for (std::size_t at = 0; at < taken.content.size();) {
            const std::size_t end = taken.content.find("\r\n", at);
            sounds.push_back(taken.content.substr(at, end - at));
            at = end == std::string::npos ? taken.content.size() : end + 2;
        }
        Note("took " + std::to_string(sounds.size()) + " sounds" + (held ? "" : ", in place"));
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            Played(sounds[i], held);
            std::string rest;
            for (std::size_t j = i + 1; j < sounds.size(); ++j) {
                rest += sounds[j] + "\r\n";
            }
            if (i + 1 < sounds.size()) {
                channel_->CutDownTo(rest);
            }
        }
        channel_->Release();
    }

    void Played(const std::string& sound, bool held) {
        const int call = std::stoi(sound.substr(0, sound.find('.')));
        if (!fates_.count(call)) {
            Break("played \"" + sound + "\", of no call written");
            return;
        }
        if (!held) {
            in_place_.insert(call);
        }
        if (!played_.insert(sound).second && !may_come_again_.erase(sound)) {
            Break("played \"" + sound + "\" twice");
        }
        fates_[call] = Fate::Taken;
    }

    // The program ended (killed, or the power cut): what the claim on the disk still holds may
    // come again; a call read in place, which nothing holds, may have lost its rest.
    void Ended(bool power_cut) {
        Note(power_cut ? "the power cut" : "killed");
        if (power_cut) {
            const std::optional<std::string> before = disk_.Content(kRequest);
            const std::optional<platform::FileIdentity> file = disk_.IdentityOf(kRequest);
            disk_.CutPower();
            // A file rewritten in place whose new content the cut lost holds an older call again,
            // in a version that the channel has not seen (a kept one too): it may come again.
            const std::optional<platform::FileIdentity> now = disk_.IdentityOf(kRequest);
            if (file && now && now->SameFile(*file) && disk_.Content(kRequest) != before) {
                MayComeAgain(*disk_.Content(kRequest));
            }
        }
        if (const std::optional<std::string> claim = disk_.Content(kClaim)) {
            MayComeAgain(*claim);
        }
        rest_lost_.insert(in_place_.begin(), in_place_.end());
        in_place_.clear();
        if (disk_.refusing && at_public_) {
            // It may have been read in place, and recorded as kept, before a sound was played.
            rest_lost_.insert(at_public_);
        }
        if (writing_ && power_cut) {
            writing_ = 0;  // the writer's open file is gone with the machine
        }
        channel_.reset();
        disk_.refusing = false;
        strike_ = 0;
        Start();
    }

    // The sounds played that the text holds.
    void MayComeAgain(const std::string& text) {
        for (const auto& sound : played_) {
            if (text.find(sound + "\r\n") != std::string::npos) {
                may_come_again_.insert(sound);
            }
        }
    }

    std::mt19937 random_;
    MemoryDisk disk_;
    platform::ManualClock clock_;
    std::unique_ptr<DroppedFile> channel_;
    int strike_ = 0;  // an end comes within this many disk calls (0: none)
    int next_call_ = 1;
    int writing_ = 0;    // the call being written in place
    int at_public_ = 0;  // the call last written at the public name
    std::map<int, Fate> fates_;
    std::set<std::string> played_;
    std::multiset<std::string> may_come_again_;
    std::set<int> in_place_;   // calls read in place since the last end
    std::set<int> rest_lost_;  // calls read in place when the program ended
    std::string broken_;
    std::string log_;
};

TEST(ChannelPowerCut, NoSoundTwiceButWhatTheDiskHeldAndNoCallLost) {
    for (int seed = 1; seed <= kSeeds; ++seed) {
        PowerCutWorld world(std::uint32_t(seed) * 2654435761u);
        ::testing::internal::CaptureStderr();  // the channel's journal lines, many a seed
        world.Run(kStepsPerSeed);
        if (world.Broken().empty()) {
            world.Settle();
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(world.Broken(), "") << "seed " << seed << "\n" << world.Log() << said;
    }
}

}  // namespace
