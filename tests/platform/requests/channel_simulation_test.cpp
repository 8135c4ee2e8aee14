// The request channel driven through random sequences from a seed, over a real folder with the
// faults of the field: a queue program that writes in place (open, write in pieces, close) or
// writes and renames, requests replaced before they were taken, a folder that refuses renames
// and deletes for a poll, a FIFO or a folder standing at the request's name for a while, and
// the program killed at any step of a take and started again. After every step the rules are
// checked: a request is taken whole, once, or replaced unread; nothing but requests and the
// channel's own private names is ever renamed or deleted; and once the faults are over, every
// request written has been taken or replaced: the channel never stops taking requests for good. A
// failing seed is printed; it goes into kRegressionSeeds, which run first every time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "platform/requests/dropped_file.h"
#include "tests/support/as_nobody.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::DroppedFile;
using platform::TakeStep;
using testing_support::ReadFile;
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
    explicit Simulation(std::uint32_t seed) : random_(seed) {}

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
    void Note(const std::string& what) { log_ += "  " + what + "\n"; }
    void Break(const std::string& rule) {
        if (broken_.empty()) {
            broken_ = rule;
        }
    }

    // A new run of the program: a new channel over what the folder holds.
    void Start() {
        channel_ = std::make_unique<DroppedFile>(
            kRequest, kLimit, clock_, platform::WriterCheck::Lease, [this](TakeStep step) {
                if (kill_at_ && *kill_at_ == step) {
                    throw Killed{};
                }
            });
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

    std::string NewRequest() { return "request " + std::to_string(++written_) + "\r\n"; }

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
            if (channel_->Present()) {
                Taken(channel_->Take());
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

    void Taken(const std::string& content) {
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
                if (channel_->Present()) {
                    Taken(channel_->Take());
                }
            } catch (const platform::FileError&) {
            }
            Check();
        }
        for (const auto& [request, fate] : fates_) {
            if (fate == Fate::Pending) {
                Break("\"" + request.substr(0, request.size() - 2) + "\" was never taken");
            }
        }
        if (std::filesystem::exists(kRequest) || std::filesystem::exists(kClaim)) {
            Break("a request is left in the folder after the faults");
        }
    }

    std::mt19937 random_;
    platform::ManualClock clock_;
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

TEST(ChannelSimulation, EveryRequestTakenOnceOrReplacedAndNothingElseMoved) {
    testing_support::TempDir dir;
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
