// The request channel driven through random sequences from a seed, over a real folder with the
// faults of the field: a queue program that writes in place (open, write in pieces, close) or
// writes and renames, requests replaced before they were taken, a folder that refuses renames
// and deletes (and so writes) for a poll, a FIFO or a folder standing at the request's name for
// a while, and the program killed at any step of a take, or while a call's sound plays, and
// started again. Even seeds take board files (Take), odd ones calls as the announcer does
// (TakeAndHold, CutDownTo after each sound, Release). After every step the rules are checked:
// a request is taken whole, once, or replaced unread; a call's sound is played once, but the
// one a kill cut and those whose claim could not be cut down (the folder refusing writes) may
// come again; nothing but requests and the channel's own private names is ever renamed or
// deleted; and once the faults are over, every request written has been taken or replaced, and
// every sound of a call taken played (but a call read in place, which nothing holds, whose rest
// a kill lost): the channel never stops taking requests for good. A failing seed is printed; it
// goes into kRegressionSeeds, which run first every time.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/requests/dropped_file.h"
#include "tests/support/as_nobody.h"
#include "tests/support/observed_disk.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::DroppedFile;
using testing_support::ReadFile;
using testing_support::TakeStep;
using testing_support::WriteFile;

constexpr platform::ReadLimit kLimit{1 * platform::kMebibyte, "a board file"};
// Seeds that once broke a rule, run before the random ones: 1011 (a claim kept by the folder
// forgotten when the next request came) and 1061 (a second kept file read in place beside it).
constexpr std::uint32_t kRegressionSeeds[] = {1011, 1061};
constexpr int kSeeds = 1000;
constexpr int kStepsPerSeed = 150;

const std::string kFolder = "box";
const std::string kRequest = "box/vivod.txt";
const std::string kClaim = "box/.vivod.txt.infoscreen-taken";
const std::string kRefused = "box/.vivod.txt.infoscreen-refused";
const std::string kTemporary = "box/.writer.tmp";
const std::string kSiteFile = "box/keep.txt";
const std::string kSiteSound = "box/snd/gong.wav";

// The program ends in the middle of a take: nothing of the channel runs on (no handler catches
// it, as none would run after a kill).
struct Killed {};

enum class Fate { Pending, Replaced, Taken };

class Simulation {
  public:
    // Odd seeds take calls as the announcer does (held, cut down after each sound, released),
    // even ones board files (taken at once).
    explicit Simulation(std::uint32_t seed) : random_(seed), calls_(seed % 2 == 1) {}

    // An empty text, or the first rule broken, with what led to it.
    std::string Run() {
        std::filesystem::create_directories(kFolder + "/snd");
        std::filesystem::create_directories("state");
        WriteFile(kSiteFile, "the site's own");
        WriteFile(kSiteSound, "RIFF");
        Start();
        for (int step = 0; step < kStepsPerSeed && broken_.empty(); ++step) {
            Step();
            Check();
        }
        if (broken_.empty()) {
            Settle();
        }
        return broken_.empty() ? "" : broken_ + "\nsteps:\n" + log_;
    }

  private:
    int Roll(int sides) { return std::uniform_int_distribution<int>(0, sides - 1)(random_); }
    // A line of the log: requests by their first line.
    void Note(std::string what) {
        for (std::size_t at; (at = what.find("\r\n")) != std::string::npos;) {
            const std::size_t next = what.find_first_not_of("\r\n", at);
            const std::size_t line_end = what.find("\r\n", next == std::string::npos ? at : next);
            what.erase(at, (line_end == std::string::npos ? what.size() : line_end) - at);
        }
        log_ += "  " + what + "\n";
    }
    void Break(const std::string& rule) {
        if (broken_.empty()) {
            broken_ = rule;
        }
    }

    // A new run of the program: a new channel over what the folder holds.
    void Start() {
        channel_ = std::make_unique<DroppedFile>(kRequest, kLimit, clock_,
                                                 platform::WriterCheck::Lease, disk_);
        channel_->RecordKeptFilesIn("state");
    }

    void Step() {
        switch (Roll(10)) {
            case 0:
            case 1:
                DropByRename();
                break;
            case 2:
                StartWritingInPlace();
                break;
            case 3:
                FinishWritingInPlace();
                break;
            case 4:
            case 5:
            case 6:
                Poll();
                break;
            case 7:
                ToggleOddThing();
                break;
            default:
                clock_.Advance(Roll(400));
                break;
        }
    }

    // A board text, or a call of three sounds, each line unique: "request 4", or "r4 s1".
    std::string NewRequest() {
        const std::string number = std::to_string(++written_);
        if (!calls_) {
            return "request " + number + "\r\n";
        }
        return "r" + number + " s1\r\nr" + number + " s2\r\nr" + number + " s3\r\n";
    }

    // What stands at the public name now, if it is a request we wrote whole.
    void ReplacingWhatIsThere() {
        struct stat info {};
        if (::lstat(kRequest.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            const std::string there = ReadFile(kRequest);
            if (auto fate = fates_.find(there);
                fate != fates_.end() && fate->second == Fate::Pending) {
                fate->second = Fate::Replaced;
            }
        }
    }

    void DropByRename() {
        if (writer_ >= 0 || odd_ == "folder") {
            return;  // the writer waits for its own write; it cannot rename over a folder
        }
        const std::string request = NewRequest();
        WriteFile(kTemporary, request);
        ReplacingWhatIsThere();
        if (std::rename(kTemporary.c_str(), kRequest.c_str()) != 0) {
            Break("the writer could not rename its request into place");
            return;
        }
        odd_.clear();  // a FIFO there is replaced
        fates_[request] = Fate::Pending;
        Note("dropped " + request.substr(0, request.size() - 2));
    }

    void StartWritingInPlace() {
        if (writer_ >= 0 || !odd_.empty()) {
            return;
        }
        in_place_ = NewRequest();
        ReplacingWhatIsThere();
        writer_ = ::open(kRequest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (writer_ < 0) {
            Break("the writer could not open the request's name");
            return;
        }
        const std::size_t half = in_place_.size() / 2;
        if (::write(writer_, in_place_.data(), half) != ssize_t(half)) {
            Break("the writer's first write failed");
        }
        Note("writing in place " + in_place_.substr(0, in_place_.size() - 2));
    }

    void FinishWritingInPlace() {
        if (writer_ < 0) {
            return;
        }
        const std::size_t half = in_place_.size() / 2;
        const std::size_t rest = in_place_.size() - half;
        // Written through the descriptor: wherever the file is now (claimed or not), it is done.
        if (::write(writer_, in_place_.data() + half, rest) != ssize_t(rest)) {
            Break("the writer's last write failed");
        }
        ::close(writer_);
        writer_ = -1;
        fates_[in_place_] = Fate::Pending;
        Note("finished " + in_place_.substr(0, in_place_.size() - 2));
    }

    void ToggleOddThing() {
        if (odd_.empty()) {
            if (writer_ >= 0 ||
                std::filesystem::exists(std::filesystem::symlink_status(kRequest))) {
                return;
            }
            if (Roll(2) == 0) {
                ::mkfifo(kRequest.c_str(), 0644);
                odd_ = "FIFO";
            } else {
                std::filesystem::create_directory(kRequest);
                WriteFile(kRequest + "/inside.wav", "the site's sounds");
                odd_ = "folder";
            }
            Note("a " + odd_ + " at the request's name");
            return;
        }
        std::filesystem::remove_all(kRequest);
        Note("the " + odd_ + " went");
        odd_.clear();
    }

    void Poll() {
        const bool refusing = Roll(5) == 0;
        kill_at_.reset();
        if (Roll(8) == 0) {
            kill_at_ = TakeStep(Roll(3));
        }
        if (refusing) {
            ::chmod(kFolder.c_str(), 0555);
        }
        Note(std::string("poll") + (refusing ? ", the folder refusing renames and deletes" : "") +
             (kill_at_ ? ", killed at step " + std::to_string(int(*kill_at_)) : ""));
        try {
            if (channel_->Poll()) {
                if (calls_) {
                    CarryOutCall(refusing);
                } else {
                    Taken(channel_->Take());
                }
            }
        } catch (const Killed&) {
            // Whatever it had read never reached the caller: it is taken after the restart.
            Note("killed; started again");
            channel_.reset();
            Start();
        } catch (const platform::FileError&) {
            // A writer still at work, nothing to take after all: the next poll.
        }
        kill_at_.reset();
        ::chmod(kFolder.c_str(), 0755);
    }

    // As the announcer: each sound played, then the claim cut down to the sounds after it; the
    // call released after its last. The program may be killed while a sound plays: that sound
    // may be heard again after the restart, no other.
    void CarryOutCall(bool refusing) {
        std::vector<std::string> sounds;
        const platform::TakenRequest taken = channel_->TakeAndHold();
        if (!taken.Taken()) {
            return;  // a writer still at work, nothing to take after all: the next poll
        }
        const std::string& call = taken.content;
        // Read in place (the folder refusing renames), a call is finished at once: nothing holds
        // its rest, which a kill then loses (the folder will not let anything be written).
        const bool held = channel_->Current() == DroppedFile::State::Held;
        for (std::size_t at = 0; at < call.size();) {
            const std::size_t end = call.find("\r\n", at);
            sounds.push_back(call.substr(at, end - at));
            at = end == std::string::npos ? call.size() : end + 2;
        }
        Note("took a call of " + std::to_string(sounds.size()) + " sounds, from " +
             (sounds.empty() ? "nothing" : sounds.front()));
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            Played(sounds[i]);
            if (refusing) {
                // The claim cannot be cut down in a folder that refuses writes (it keeps what it
                // had): after a kill, this sound comes again.
                may_come_again_.insert(sounds[i]);
            }
            if (Roll(20) == 0) {
                in_progress_ = sounds[i];
                if (!held) {
                    rest_lost_.insert(sounds[i].substr(0, sounds[i].find(' ')));
                }
                Note("killed while " + sounds[i] + " played");
                throw Killed{};
            }
            std::string rest;
            for (std::size_t j = i + 1; j < sounds.size(); ++j) {
                rest += sounds[j] + "\r\n";
            }
            channel_->CutDownTo(rest);
        }
        channel_->Release();
    }

    void Played(const std::string& sound) {
        const std::string request = sound.substr(1, sound.find(' ') - 1);
        const std::string call =
            "r" + request + " s1\r\nr" + request + " s2\r\nr" + request + " s3\r\n";
        const auto fate = fates_.find(call);
        if (fate == fates_.end()) {
            Break("played \"" + sound + "\", of no call written");
            return;
        }
        const auto again = may_come_again_.find(sound);
        const bool allowed =
            sound == std::exchange(in_progress_, "") || again != may_come_again_.end();
        if (again != may_come_again_.end()) {
            may_come_again_.erase(again);
        }
        if (!played_.insert(sound).second && !allowed) {
            Break("played \"" + sound + "\" twice");
        }
        fate->second = Fate::Taken;
    }

    void Taken(const platform::TakenRequest& taken) {
        if (!taken.Taken()) {
            return;  // a writer still at work, nothing to take after all: the next poll
        }
        const std::string& content = taken.content;
        Note("took " + content.substr(0, content.find('\r')));
        const auto fate = fates_.find(content);
        if (fate == fates_.end()) {
            Break("took something that is no whole request: \"" + content + "\"");
            return;
        }
        if (fate->second == Fate::Taken) {
            Break("took \"" + content.substr(0, content.size() - 2) + "\" twice");
        }
        fate->second = Fate::Taken;
    }

    void Check() {
        if (ReadFile(kSiteFile) != "the site's own" || ReadFile(kSiteSound) != "RIFF") {
            Break("a file of the site's was moved or changed");
        }
        if (odd_ == "folder" && ReadFile(kRequest + "/inside.wav") != "the site's sounds") {
            Break("the folder at the request's name was moved");
        }
        if (odd_ == "FIFO" &&
            !std::filesystem::is_fifo(std::filesystem::symlink_status(kRequest))) {
            Break("the FIFO at the request's name was moved");
        }
        if (std::filesystem::exists(std::filesystem::symlink_status(kRefused))) {
            Break("a request was set aside: \"" + ReadFile(kRefused) + "\"");
        }
        for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
            const std::string path = entry.path().string();
            if (path != kRequest && path != kClaim && path != kSiteFile &&
                path != kFolder + "/snd" && path != kTemporary) {
                Break("something unknown in the folder: " + path);
            }
        }
    }

    // The faults are over: the writer done, the odd thing gone. Every request written is taken
    // or was replaced unread.
    void Settle() {
        Note("settling");
        FinishWritingInPlace();
        if (!odd_.empty()) {
            std::filesystem::remove_all(kRequest);
            odd_.clear();
        }
        for (int poll = 0; poll < 20 && broken_.empty(); ++poll) {
            clock_.Advance(platform::kQuietMillis);
            try {
                if (channel_->Poll()) {
                    if (calls_) {
                        CarryOutCall(false);
                    } else {
                        Taken(channel_->Take());
                    }
                }
            } catch (const platform::FileError&) {
            } catch (const Killed&) {
                channel_.reset();
                Start();
            }
            Check();
        }
        for (const auto& [request, fate] : fates_) {
            if (fate == Fate::Pending) {
                Break("\"" + request.substr(0, request.size() - 2) + "\" was never taken");
            }
            if (calls_ && fate == Fate::Taken &&
                rest_lost_.count(request.substr(0, request.find(' '))) == 0) {
                for (const std::string sound : {" s1", " s2", " s3"}) {
                    const std::string name = request.substr(0, request.find(' ')) + sound;
                    if (played_.count(name) == 0) {
                        Break("\"" + name + "\" of a call taken was never played");
                    }
                }
            }
        }
        if (std::filesystem::exists(kRequest) || std::filesystem::exists(kClaim)) {
            Break("a request is left in the folder after the faults");
        }
    }

    std::mt19937 random_;
    const bool calls_;
    std::set<std::string> played_;
    // Sounds played while their claim could not be cut down.
    std::multiset<std::string> may_come_again_;
    // Calls read in place whose rest a kill lost ("r8").
    std::set<std::string> rest_lost_;
    // The sound that was playing when the program was killed.
    std::string in_progress_;
    platform::ManualClock clock_;
    // The system's disk, the program killed at a step of a take.
    testing_support::ObservedDisk disk_{platform::SystemDisk(), [this](TakeStep step) {
                                            if (kill_at_ && *kill_at_ == step) {
                                                throw Killed{};
                                            }
                                        }};
    std::unique_ptr<DroppedFile> channel_;
    std::optional<TakeStep> kill_at_;
    int writer_ = -1;
    std::string in_place_;
    std::string odd_;
    int written_ = 0;
    std::map<std::string, Fate> fates_;
    std::string broken_;
    std::string log_;
};

// Runs every seed in a folder of its own; the first one that breaks a rule is printed. False
// then.
bool RunSeeds() {
    std::vector<std::uint32_t> seeds(std::begin(kRegressionSeeds), std::end(kRegressionSeeds));
    for (std::uint32_t seed = 2000; seed < 2000 + kSeeds; ++seed) {
        seeds.push_back(seed);
    }
    for (std::uint32_t seed : seeds) {
        const std::string folder = "seed-" + std::to_string(seed);
        std::filesystem::create_directory(folder);
        std::filesystem::current_path(folder);
        const std::string broken = Simulation(seed).Run();
        std::filesystem::current_path("..");
        if (!broken.empty()) {
            std::fprintf(stderr, "seed %u broke a rule: %s\n", seed, broken.c_str());
            return false;
        }
        ::chmod((folder + "/box").c_str(), 0755);
        std::filesystem::remove_all(folder);
    }
    return true;
}

// A scratch folder in memory where there is one: the channel syncs what it holds, and a disk's
// syncs would make the thousands of runs take minutes.
class MemoryFolder {
  public:
    MemoryFolder() {
        std::string pattern =
            std::filesystem::is_directory("/dev/shm")
                ? "/dev/shm/infoscreen-simulation-XXXXXX"
                : std::filesystem::temp_directory_path().string() + "/infoscreen-simulation-XXXXXX";
        path_ = ::mkdtemp(pattern.data());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~MemoryFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

  private:
    std::filesystem::path path_, previous_;
};

TEST(ChannelSimulation, EveryRequestTakenOnceOrReplacedAndNothingElseMoved) {
    MemoryFolder dir;
    if (::geteuid() != 0) {
        EXPECT_TRUE(RunSeeds());
        return;
    }
    // As root, a folder's mode refuses nothing: the channel runs as the user nobody, in a
    // folder of its own.
    ::chmod(".", 0777);
    testing_support::AsNobody([](const std::function<bool()>&) { return RunSeeds(); },
                              std::vector<std::function<void()>>{});
}

}  // namespace
