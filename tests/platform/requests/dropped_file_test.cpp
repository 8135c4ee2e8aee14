#include "platform/requests/dropped_file.h"
#include "platform/requests/kept_file_record.h"
#include "platform/system/network_file_system.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>

#include "tests/support/as_nobody.h"
#include "tests/support/memory_disk.h"
#include "tests/support/observed_disk.h"
#include "tests/support/temp_dir.h"
#include "tests/support/writer_process.h"

namespace {

using platform::DroppedFile;
// The limits as the board and the announcer give them.
constexpr platform::ReadLimit kBoardFileLimit{64 * platform::kMebibyte, "a board file"};
constexpr platform::ReadLimit kCallFileLimit{1 * platform::kMebibyte, "a call file"};
using Step = testing_support::TakeStep;

// A channel over the system's disk (or `inner`) whose steps the observer sees.
struct Observed {
    Observed(const std::string& path, platform::ReadLimit limit, const platform::Clock& clock,
             testing_support::TakeObserver observer,
             platform::ChannelDisk& inner = platform::SystemDisk())
        : disk(inner, std::move(observer)),
          file(path, limit, clock, platform::WriterCheck::Lease, disk) {}
    testing_support::ObservedDisk disk;
    DroppedFile file;
};
using testing_support::AsNobody;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

using testing_support::ReplaceFile;

// What a take gave, as a test reads it: the request's text, or one of these.
constexpr const char* kBusy = "(busy)";
constexpr const char* kNothing = "(nothing)";
std::string Text(const platform::TakenRequest& taken) {
    switch (taken.outcome) {
        case platform::TakenRequest::Outcome::Nothing:
            return kNothing;
        case platform::TakenRequest::Outcome::Busy:
            return kBusy;
        case platform::TakenRequest::Outcome::Taken:
            break;
    }
    return taken.content;
}

bool NothingLeft() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        (void)entry;
        return false;
    }
    return true;
}

TEST(DroppedFile, TakesAndDeletes) {
    TempDir dir;
    platform::ManualClock clock;
    DroppedFile file("vivod.txt", kBoardFileLimit, clock);
    EXPECT_FALSE(file.Poll());
    WriteFile("vivod.txt", "hello");
    EXPECT_TRUE(file.Poll());
    EXPECT_EQ(Text(file.Take()), "hello");
    EXPECT_FALSE(file.Poll());
    EXPECT_TRUE(NothingLeft());
}

TEST(DroppedFile, WaitsForAWriterThatStillWrites) {
    TempDir dir;
    platform::ManualClock clock;
    DroppedFile file("vivod.txt", kBoardFileLimit, clock);
    testing_support::WriterProcess writer("vivod.txt", "written in two halves");
    EXPECT_EQ(Text(file.Take()), kBusy);
    EXPECT_TRUE(Exists("vivod.txt"));
    writer.Close();
    EXPECT_EQ(Text(file.Take()), "written in two halves");
}

// A newer request written at each step of a take is never deleted unread.
struct Interference {
    const char* name;
    Step step;
    std::string first_take;   // what the interrupted take returns
    std::string second_take;  // what is left for the next take ("" for nothing)
};

class NewerRequestDuringTake : public ::testing::TestWithParam<Interference> {};

TEST_P(NewerRequestDuringTake, IsNeverLost) {
    const Interference& c = GetParam();
    TempDir dir;
    platform::ManualClock clock;
    bool done = false;
    Observed observed_file("vivod.txt", kBoardFileLimit, clock, [&](Step step) {
        if (step == c.step && !done) {
            done = true;
            ReplaceFile("vivod.txt", "new");
        }
    });
    DroppedFile& file = observed_file.file;
    WriteFile("vivod.txt", "old");
    EXPECT_EQ(Text(file.Take()), c.first_take);
    if (c.second_take.empty()) {
        EXPECT_FALSE(file.Poll());
    } else {
        ASSERT_TRUE(file.Poll());
        EXPECT_EQ(Text(file.Take()), c.second_take);
    }
    EXPECT_TRUE(NothingLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, NewerRequestDuringTake,
    ::testing::Values(
        // Replaced between our open and our claim: we claim the newer file and read that one.
        Interference{"after_open", Step::Opened, "new", ""},
        Interference{"after_claim", Step::Claimed, "old", "new"},
        Interference{"after_read", Step::Read, "old", "new"}),
    [](const auto& info) { return std::string(info.param.name); });

// Read in place (the folder refuses renames), the file goes only while its name still names
// it: a newer request that replaced it meanwhile stays, and is taken next.
TEST(DroppedFile, ReadInPlaceANewerRequestThatReplacedItStays) {
    testing_support::MemoryDisk disk;
    disk.refusing_renames = true;
    platform::ManualClock clock;
    disk.Write("box/call.txt", "old");
    bool replaced = false;
    Observed observed(
        "box/call.txt", kCallFileLimit, clock,
        [&](Step step) {
            if (step == Step::Read && !replaced) {
                replaced = true;
                disk.Write("box/call.txt", "new");  // a new file, renamed over the name
            }
        },
        disk);
    DroppedFile& file = observed.file;
    EXPECT_EQ(Text(file.Take()), "old");
    EXPECT_EQ(disk.Content("box/call.txt"), "new");
    ASSERT_TRUE(file.Poll());
    EXPECT_EQ(Text(file.Take()), "new");
    EXPECT_FALSE(disk.AnythingAt("box/call.txt"));
}

TEST(DroppedFile, AWriterThatOpensTheClaimedFileKeepsItForTheNextTake) {
    TempDir dir;
    platform::ManualClock clock;
    int writer = -1;
    std::string claimed;
    bool observing = true;
    Observed observed_file("vivod.txt", kBoardFileLimit, clock, [&](Step step) {
        if (observing && step == Step::Claimed) {
            for (const auto& entry : std::filesystem::directory_iterator(".")) {
                claimed = entry.path().string();
            }
        }
        if (observing && step == Step::Read) {
            // The old writer opens the same file again to rewrite it: that
            // breaks our lease.
            writer = ::open(claimed.c_str(), O_WRONLY | O_NONBLOCK);
        }
    });
    DroppedFile& file = observed_file.file;
    WriteFile("vivod.txt", "old");
    EXPECT_EQ(Text(file.Take()), kBusy);
    observing = false;
    if (writer >= 0) {
        ::close(writer);
    }
    WriteFile(claimed, "rewritten");
    ASSERT_TRUE(file.Poll());
    EXPECT_EQ(Text(file.Take()), "rewritten");
    EXPECT_TRUE(NothingLeft());
}

// A writer that never closes the claimed file holds newer requests back for 10 s, no longer:
// then the claim is set aside and the newer request taken.
TEST(DroppedFile, AClaimHeldOpenForEverIsSetAsideAfterTenSeconds) {
    TempDir dir;
    platform::ManualClock clock;
    // Half written ("st") and held open.
    testing_support::WriterProcess writer(".vivod.txt.infoscreen-taken", "stale");
    WriteFile("vivod.txt", "newer");
    DroppedFile file("vivod.txt", kBoardFileLimit, clock);
    EXPECT_EQ(Text(file.Take()), kBusy);
    clock.Advance(platform::kMaxClaimBusyMillis - 1);
    EXPECT_EQ(Text(file.Take()), kBusy);
    clock.Advance(1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Text(file.Take()), "newer");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("its writer has kept it open for 10 s"), std::string::npos) << said;
    writer.Close();
    EXPECT_EQ(ReadFile(".vivod.txt.infoscreen-refused"), "stale");
}

// Without leases a request is there for the caller only once it has been quiet for the rule's
// time, so that the caller does not act on it (the board empties its labels) and then find it
// not yet to be taken. With leases it is there at once.
TEST(DroppedFile, WithoutLeasesARequestCountsOnceQuiet) {
    TempDir dir;
    platform::ManualClock clock;
    DroppedFile without("vivod.txt", kBoardFileLimit, clock, platform::WriterCheck::NoLease);
    DroppedFile with("call.txt", kBoardFileLimit, clock);
    WriteFile("vivod.txt", "text");
    WriteFile("call.txt", "1");
    EXPECT_FALSE(without.Poll());
    EXPECT_TRUE(with.Poll());
    clock.Advance(platform::kQuietMillis - 1);
    EXPECT_FALSE(without.Poll());
    clock.Advance(1);
    ASSERT_TRUE(without.Poll());
    EXPECT_EQ(Text(without.Take()), "text");
    // A change restarts the wait.
    WriteFile("vivod.txt", "one");
    EXPECT_FALSE(without.Poll());
    clock.Advance(platform::kQuietMillis);
    WriteFile("vivod.txt", "two, longer");
    EXPECT_FALSE(without.Poll());
    clock.Advance(platform::kQuietMillis);
    ASSERT_TRUE(without.Poll());
    EXPECT_EQ(Text(without.Take()), "two, longer");
}

// A request that can never be read (here over the size cap) is set aside with one line at its
// first take, instead of being tried at every poll for ever; newer requests pass.
TEST(DroppedFile, ARequestThatCanNeverBeReadIsSetAsideAtOnce) {
    TempDir dir;
    platform::ManualClock clock;
    DroppedFile file("vivod.txt", kBoardFileLimit, clock);
    WriteFile("vivod.txt", "");
    ASSERT_EQ(::truncate("vivod.txt", off_t(kBoardFileLimit.max_bytes) + 1), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(Text(file.Take()), platform::FileUnreadable);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("set a request aside"), std::string::npos) << said;
    EXPECT_TRUE(Exists(".vivod.txt.infoscreen-refused"));
    EXPECT_FALSE(file.Poll());
    WriteFile("vivod.txt", "newer");
    EXPECT_EQ(Text(file.Take()), "newer");
}

TEST(DroppedFile, ALeftoverClaimFromAnEarlierRunIsTakenFirst) {
    TempDir dir;
    WriteFile(".vivod.txt.infoscreen-taken", "from before");
    WriteFile("vivod.txt", "newer");
    platform::ManualClock clock;
    DroppedFile file("vivod.txt", kBoardFileLimit, clock);
    EXPECT_EQ(file.Current(), DroppedFile::State::LeftBehind);
    EXPECT_EQ(Text(file.Take()), "from before");
    EXPECT_EQ(file.Current(), DroppedFile::State::Idle);
    EXPECT_EQ(Text(file.Take()), "newer");
}

// What the caller must record (the board text) is done while the request is claimed, before
// its file goes; a failure there leaves the request to the next take.
TEST(DroppedFile, TheCallerActsBeforeTheFileGoes) {
    TempDir dir;
    platform::ManualClock clock;
    DroppedFile file("vivod.txt", kBoardFileLimit, clock);
    WriteFile("vivod.txt", "text");
    std::string seen;
    EXPECT_EQ(Text(file.Take([&](const std::string& content) {
                  seen = content;
                  EXPECT_FALSE(Exists("vivod.txt"));
                  EXPECT_TRUE(Exists(".vivod.txt.infoscreen-taken"));
              })),
              "text");
    EXPECT_EQ(seen, "text");
    EXPECT_TRUE(NothingLeft());

    WriteFile("vivod.txt", "again");
    EXPECT_THROW((void)file.Take([](const std::string&) { throw std::runtime_error("killed"); }),
                 std::runtime_error);
    EXPECT_TRUE(file.Poll());
    EXPECT_EQ(Text(file.Take()), "again");
    EXPECT_TRUE(NothingLeft());
}

std::string KeptRecord() {
    return platform::RecordPathFor("state", "handled", "call.txt");
}

// The public name holds a file that an earlier run carried out but could not delete (recorded
// as kept), and the private name the rest of a later call: the rest is taken first, then the
// kept file goes without being carried out again.
TEST(DroppedFile, AClaimLeftBehindIsTakenFirstBesideAKeptFile) {
    TempDir dir;
    platform::ManualClock clock;
    WriteFile("call.txt", "1\r\n");
    const platform::FileIdentity kept = platform::IdentityOf("call.txt").value();
    platform::KeptFileRecord("state", "call.txt").Record(kept);
    WriteFile(".call.txt.infoscreen-taken", "2\r\n3\r\n");

    DroppedFile file("call.txt", kCallFileLimit, clock);
    file.RecordKeptFilesIn("state");
    ASSERT_TRUE(file.Poll());
    const platform::TakenRequest rest = file.TakeAndHold();
    EXPECT_EQ(rest.content, "2\r\n3\r\n");
    EXPECT_TRUE(rest.from_earlier_run);
    file.Release();
    EXPECT_FALSE(file.Poll());  // this look deletes the kept file
    EXPECT_FALSE(Exists("call.txt"));
    EXPECT_FALSE(Exists(".call.txt.infoscreen-taken"));
    EXPECT_FALSE(Exists(KeptRecord()));
    EXPECT_EQ(file.Current(), DroppedFile::State::Idle);
}

// An earlier run moved a kept file to the private name to delete it and ended before it could
// (or the folder refused the delete): it is deleted, retried while the folder refuses, and
// never carried out again; a newer request passes once it has gone.
TEST(DroppedFile, AKeptFileUnderThePrivateNameIsDeletedNeverTaken) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to play two users";
    }
    TempDir dir;
    WriteFile("box/call.txt", "1\r\n");
    const platform::FileIdentity kept = platform::IdentityOf("box/call.txt").value();
    std::filesystem::create_directory("state");
    platform::KeptFileRecord("state", "box/call.txt").Record(kept);
    ASSERT_EQ(std::rename("box/call.txt", "box/.call.txt.infoscreen-taken"), 0);
    ::chmod(".", 0755);
    ::chmod("box", 0555);
    ::chmod("state", 0777);
    AsNobody(
        [](const std::function<bool()>& halfway) {
            platform::ManualClock clock;
            DroppedFile file("box/call.txt", kCallFileLimit, clock);
            file.RecordKeptFilesIn("state");
            bool ok = !file.Poll() && !file.Poll();  // refused, retried, not taken
            ok = ok && halfway();  // the folder may be written now, and a newer call came
            // Another user's file: no lease, so it is taken once it has been quiet.
            ok = ok && file.Poll() && Text(file.Take()) == kBusy;
            clock.Advance(platform::kQuietMillis);
            ok = ok && Text(file.Take()) == "2\r\n";
            return ok && !Exists("box/.call.txt.infoscreen-taken") &&
                   !Exists(platform::RecordPathFor("state", "handled", "box/call.txt"));
        },
        [] {
            EXPECT_TRUE(Exists("box/.call.txt.infoscreen-taken"));
            ::chmod("box", 0777);
            WriteFile("box/call.txt", "2\r\n");
        });
}

// A call in "box" and a state folder, both for the user nobody to write.
void MakeCallFolders(const std::string& call) {
    WriteFile("box/call.txt", call);
    std::filesystem::create_directory("state");
    ::chmod(".", 0755);
    ::chmod("box", 0777);
    ::chmod("state", 0777);
}

// The channel of "box/call.txt" as a start makes it, with its records in "state".
std::unique_ptr<DroppedFile> Started(platform::ManualClock& clock) {
    auto file = std::make_unique<DroppedFile>("box/call.txt", kCallFileLimit, clock);
    file->RecordKeptFilesIn("state");
    return file;
}

// Another user's file has no lease: it is taken once it has been quiet ("not present" when
// nothing is there then).
std::string TakeOnceQuiet(DroppedFile& file, platform::ManualClock& clock) {
    const std::string first = Text(file.Take());
    if (first != kBusy) {
        return first;
    }
    clock.Advance(platform::kQuietMillis);
    return file.Poll() ? Text(file.Take()) : std::string("not present");
}

// The same for a take that holds the request.
std::string TakeAndHoldOnceQuiet(DroppedFile& file, platform::ManualClock& clock) {
    const std::string first = Text(file.TakeAndHold());
    if (first != kBusy) {
        return first;
    }
    clock.Advance(platform::kQuietMillis);
    return Text(file.TakeAndHold());
}

// A call carried out whose claim the folder then will not let go (a share gone read-only, an
// append-only folder): it is not played again, not at the next look nor after a restart, and
// it goes once the folder lets it.
TEST(DroppedFile, AClaimThatCannotBeDeletedIsNeverCarriedOutAgain) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to play two users";
    }
    TempDir dir;
    MakeCallFolders("1\r\n2\r\n");
    AsNobody(
        [&](const std::function<bool()>& halfway) {
            platform::ManualClock clock;
            auto file = Started(clock);
            const std::string taken = TakeAndHoldOnceQuiet(*file, clock);
            bool ok = taken == "1\r\n2\r\n" && halfway();  // the folder refuses deletes now
            file->Release();
            ok = ok && !file->Poll() && !file->Poll();
            return ok && !Started(clock)->Poll();
        },
        [] { ::chmod("box", 0555); });
    ::chmod("box", 0777);
    EXPECT_TRUE(Exists("box/.call.txt.infoscreen-taken"));
    platform::ManualClock clock;
    EXPECT_FALSE(Started(clock)->Poll());
    EXPECT_FALSE(Exists("box/.call.txt.infoscreen-taken"));
    EXPECT_FALSE(Exists(platform::RecordPathFor("state", "handled", "box/call.txt")));
}

// A call carried out whose claim the folder will not let go (the kept file under the private
// name), then a FIFO that comes at the public name and goes: the claim stays the kept file, in
// the record too, so that after a restart the call is deleted, never played again.
TEST(DroppedFile, AFifoThatComesAndGoesNeverBringsACarriedOutCallBack) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to play two users";
    }
    TempDir dir;
    MakeCallFolders("1\r\n2\r\n");
    AsNobody(
        [&](const std::function<bool()>& halfway) {
            platform::ManualClock clock;
            auto file = Started(clock);
            const std::string taken = TakeAndHoldOnceQuiet(*file, clock);
            bool ok = taken == "1\r\n2\r\n" && halfway();  // deletes refused from now on
            file->Release();
            ok = ok && !file->Poll() && halfway();                   // a FIFO at the public name
            ok = ok && !file->Poll() && !file->Poll() && halfway();  // and gone
            return ok && !file->Poll() && !file->Poll();
        },
        std::vector<std::function<void()>>{[] { ::chmod("box", 0555); },
                                           [] { ::mkfifo("box/call.txt", 0644); },
                                           [] { std::filesystem::remove("box/call.txt"); }});
    ::chmod("box", 0777);
    ASSERT_TRUE(Exists("box/.call.txt.infoscreen-taken"));
    EXPECT_TRUE(Exists(platform::RecordPathFor("state", "handled", "box/call.txt")));
    platform::ManualClock clock;
    EXPECT_FALSE(Started(clock)->Poll()) << "the call that played is taken again";
    EXPECT_FALSE(Exists("box/.call.txt.infoscreen-taken"));
}

// Another user's file in a folder we may not write: no lease (the quiet-file rule stands in)
// and no claim (the file is read in place, and stays, as it cannot be deleted, but is not
// taken again until it changes or the caller asks for it again); once the folder may be
// written, it is deleted.
TEST(DroppedFile, AnotherUsersFileInAFolderWeMayNotWrite) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to play two users";
    }
    TempDir dir;
    WriteFile("box/vivod.txt", "in place");
    ::chmod(".", 0755);
    ::chmod("box", 0555);
    AsNobody(
        [](const std::function<bool()>& halfway) {
            platform::ManualClock clock;
            DroppedFile file("box/vivod.txt", kBoardFileLimit, clock);
            // First look: not yet quiet for long enough.
            bool ok = Text(file.Take()) == kBusy;
            clock.Advance(platform::kQuietMillis);
            ok = ok && Text(file.Take()) == "in place" && !file.Poll() &&
                 file.Current() == DroppedFile::State::Kept;
            // Asked to (the board's text went back to the slides), it is taken again, once
            // quiet: without a lease last time, it counts only then.
            file.TakeKeptFileAgain();
            ok = ok && !file.Poll();
            clock.Advance(platform::kQuietMillis);
            ok = ok && file.Poll() && Text(file.Take()) == "in place";
            // Once the folder may be written, the next look deletes the file it kept.
            return halfway() && ok && !file.Poll() && file.Current() == DroppedFile::State::Idle;
        },
        [] {
            EXPECT_TRUE(Exists("box/vivod.txt"));
            ::chmod("box", 0777);
        });
    EXPECT_FALSE(Exists("box/vivod.txt"));
    EXPECT_FALSE(Exists("box/.vivod.txt.infoscreen-taken"));
}

// The same with a record kept in a state folder: a restart (a new DroppedFile) does not take
// the kept file again, a changed one is new, and the record goes with the file.
TEST(DroppedFile, AKeptFileIsNotTakenAgainAfterARestart) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to play two users";
    }
    TempDir dir;
    WriteFile("box/call.txt", "1");
    std::filesystem::create_directory("state");
    ::chmod(".", 0755);
    ::chmod("box", 0555);
    ::chmod("state", 0777);
    auto records = [] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("state")) {
            count += entry.path().extension() == ".txt";
        }
        return count;
    };
    AsNobody(
        [&](const std::function<bool()>& halfway) {
            platform::ManualClock clock;
            auto started = [&] {
                auto file = std::make_unique<DroppedFile>("box/call.txt", kCallFileLimit, clock);
                file->RecordKeptFilesIn("state");
                return file;
            };
            // Taken once quiet (no lease on another user's file), kept, recorded.
            auto take = [&](DroppedFile& file) { return TakeOnceQuiet(file, clock); };
            auto file = started();
            bool ok = take(*file) == "1" && records() == 1;
            file = started();
            ok = ok && !file->Poll();
            clock.Advance(platform::kQuietMillis);
            ok = ok && !file->Poll();
            // Without the record, a restart would take it again.
            DroppedFile forgetful("box/call.txt", kCallFileLimit, clock);
            ok = ok && take(forgetful) == "1";
            // The folder lets us delete it now: gone, and its record too.
            return halfway() && ok && !file->Poll() && records() == 0;
        },
        [] { ::chmod("box", 0777); });
    EXPECT_FALSE(Exists("box/call.txt"));
}

// A kept file (read in place, the folder refusing its delete) that its writer then writes again
// in place, the same file with new content, is a new request: what is kept is one version.
TEST(DroppedFile, AKeptFileWrittenAgainInPlaceIsANewRequest) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to play two users";
    }
    TempDir dir;
    WriteFile("box/call.txt", "1");
    ::chmod(".", 0755);
    ::chmod("box", 0555);
    AsNobody(
        [&](const std::function<bool()>& halfway) {
            platform::ManualClock clock;
            DroppedFile file("box/call.txt", kCallFileLimit, clock);
            auto take = [&] { return TakeOnceQuiet(file, clock); };
            bool ok = take() == "1" && file.Current() == DroppedFile::State::Kept;
            clock.Advance(platform::kQuietMillis);
            ok = ok && !file.Poll() && halfway();
            return ok && take() == "2\r\n3";
        },
        [] {
            const ino_t inode = std::filesystem::exists("box/call.txt")
                                    ? platform::IdentityOf("box/call.txt")->inode
                                    : 0;
            WriteFile("box/call.txt", "2\r\n3");
            EXPECT_EQ(platform::IdentityOf("box/call.txt")->inode, (long long)inode);
        });
}

// An observer that, while `failing` holds, runs `before` and throws `error` when the claimed file
// has been read: a read that fails after the claim.
template <typename Error>
testing_support::TakeObserver FailAfterRead(const bool& failing, Error error,
                                            std::function<void()> before = {}) {
    return [&failing, error, before](Step step) {
        if (failing && step == Step::Read) {
            if (before) {
                before();
            }
            throw error;
        }
    };
}

// A claimed file whose read fails (with any error, not only a file error) goes back under its
// public name; after three failures in a row it is set aside, and newer requests pass.
TEST(DroppedFile, AClaimThatKeepsFailingIsSetAsideAndNewerRequestsPass) {
    TempDir dir;
    platform::ManualClock clock;
    bool failing = true;
    Observed observed_file("vivod.txt", kBoardFileLimit, clock,
                           FailAfterRead(failing, std::bad_alloc()));
    DroppedFile& file = observed_file.file;
    WriteFile("vivod.txt", "poison");
    for (int attempt = 1; attempt < 3; ++attempt) {  // the third failure sets it aside
        EXPECT_THROW(Text(file.Take()), std::bad_alloc);
        EXPECT_EQ(ReadFile("vivod.txt"), "poison") << "put back under its public name";
        EXPECT_FALSE(Exists(".vivod.txt.infoscreen-taken"));
    }
    EXPECT_THROW(Text(file.Take()), std::bad_alloc);
    EXPECT_FALSE(Exists("vivod.txt"));
    EXPECT_EQ(ReadFile(".vivod.txt.infoscreen-refused"), "poison");
    failing = false;
    WriteFile("vivod.txt", "next");
    ASSERT_TRUE(file.Poll());
    EXPECT_EQ(Text(file.Take()), "next");
}

// While a newer request holds the public name, a failed claim stays claimed and is still
// taken first.
TEST(DroppedFile, AFailedClaimWaitsUnderItsPrivateNameWhenANewerRequestCame) {
    TempDir dir;
    platform::ManualClock clock;
    bool failing = true;
    Observed observed_file("vivod.txt", kBoardFileLimit, clock,
                           FailAfterRead(failing, std::runtime_error("read failed"),
                                         [] { ReplaceFile("vivod.txt", "newer"); }));
    DroppedFile& file = observed_file.file;
    WriteFile("vivod.txt", "older");
    EXPECT_THROW(Text(file.Take()), std::runtime_error);
    failing = false;
    EXPECT_EQ(Text(file.Take()), "older");
    EXPECT_EQ(Text(file.Take()), "newer");
    EXPECT_TRUE(NothingLeft());
}

// A FIFO renamed onto the public name while we claim it ends up under the private name: it is
// set aside at once, and the channel goes on.
TEST(DroppedFile, AFifoSwappedInDuringTheClaimIsSetAside) {
    TempDir dir;
    platform::ManualClock clock;
    bool swapped = false;
    Observed observed_file("vivod.txt", kBoardFileLimit, clock, [&](Step step) {
        if (!swapped && step == Step::Opened) {
            swapped = true;
            ASSERT_EQ(::mkfifo("fifo", 0644), 0);
            std::filesystem::rename("fifo", "vivod.txt");
        }
    });
    DroppedFile& file = observed_file.file;
    WriteFile("vivod.txt", "text");
    EXPECT_THROW(Text(file.Take()), platform::NotRegularFile);
    EXPECT_FALSE(Exists(".vivod.txt.infoscreen-taken"));
    EXPECT_TRUE(std::filesystem::is_fifo(".vivod.txt.infoscreen-refused"));
    EXPECT_FALSE(file.Poll());
    WriteFile("vivod.txt", "next");
    EXPECT_EQ(Text(file.Take()), "next");
}

// A FIFO, a folder, a link to a device or a socket at the public name is no request: it is left
// where it is (a folder named by a typo in the settings holds the site's files), said once, and
// nothing is taken while it stands; a request renamed over it (not possible over a folder) or
// written after it went is taken.
TEST(DroppedFile, AnOddThingAtThePublicNameIsLeftAlone) {
    TempDir dir;
    platform::ManualClock clock;
    DroppedFile file("vivod.txt", kBoardFileLimit, clock);
    const std::vector<std::pair<const char*, std::function<int()>>> odd_things = {
        {"FIFO", [] { return ::mkfifo("vivod.txt", 0644); }},
        {"folder", [] { return ::mkdir("vivod.txt", 0755); }},
        {"device", [] { return ::symlink("/dev/zero", "vivod.txt"); }},
        {"socket", [] { return ::mknod("vivod.txt", S_IFSOCK | 0644, 0); }},
    };
    for (const auto& [kind, make] : odd_things) {
        ASSERT_EQ(make(), 0) << kind;
        if (std::string(kind) == "folder") {
            WriteFile("vivod.txt/gong.wav", "RIFF");
        }
        ::testing::internal::CaptureStderr();
        for (int poll = 0; poll < 3; ++poll) {
            EXPECT_FALSE(file.Poll()) << kind;
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("\"vivod.txt\" is no regular file"), std::string::npos)
            << kind << ": " << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << kind << ": one line\n" << said;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status("vivod.txt"))) << kind;
        EXPECT_FALSE(std::filesystem::exists(
            std::filesystem::symlink_status(".vivod.txt.infoscreen-refused")))
            << kind;
        EXPECT_FALSE(
            std::filesystem::exists(std::filesystem::symlink_status(".vivod.txt.infoscreen-taken")))
            << kind;
        if (std::string(kind) == "folder") {
            EXPECT_EQ(ReadFile("vivod.txt/gong.wav"), "RIFF");
            std::filesystem::remove_all("vivod.txt");
            WriteFile("vivod.txt", kind);
        } else {
            ReplaceFile("vivod.txt", kind);
        }
        ASSERT_TRUE(file.Poll()) << kind;
        EXPECT_EQ(Text(file.Take()), kind);
    }
    EXPECT_EQ(file.Counts().set_aside, 0u);
}

// A leftover claim that is no regular file (a FIFO from an earlier run) holds nothing up.
TEST(DroppedFile, ALeftoverClaimThatIsNoFileIsSetAside) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(".vivod.txt.infoscreen-taken", 0644), 0);
    WriteFile("vivod.txt", "newer");
    platform::ManualClock clock;
    DroppedFile file("vivod.txt", kBoardFileLimit, clock);
    EXPECT_EQ(Text(file.Take()), "newer");
    EXPECT_TRUE(std::filesystem::is_fifo(".vivod.txt.infoscreen-refused"));
}

TEST(DroppedFile, ARequestThatVanishesBeforeTheClaimIsGone) {
    TempDir dir;
    platform::ManualClock clock;
    Observed observed_file("vivod.txt", kBoardFileLimit, clock, [](Step step) {
        if (step == Step::Opened) {
            std::filesystem::remove("vivod.txt");
        }
    });
    DroppedFile& file = observed_file.file;
    WriteFile("vivod.txt", "text");
    EXPECT_THROW(Text(file.Take()), platform::FileError);
    EXPECT_TRUE(NothingLeft());
    EXPECT_FALSE(file.Poll());
}

// Without a lease, a request is taken once two looks kQuietMillis apart (virtual time) saw it
// unchanged; a change in between starts the wait again.
TEST(DroppedFile, WithoutALeaseTwoQuietLooksAreNeeded) {
    TempDir dir;
    platform::ManualClock clock;
    DroppedFile file("vivod.txt", kBoardFileLimit, clock, platform::WriterCheck::NoLease);
    WriteFile("vivod.txt", "first");
    EXPECT_EQ(Text(file.Take()), kBusy);
    clock.Advance(platform::kQuietMillis - 1);
    EXPECT_EQ(Text(file.Take()), kBusy);
    WriteFile("vivod.txt", "first, longer");
    clock.Advance(1);
    EXPECT_EQ(Text(file.Take()), kBusy);
    clock.Advance(platform::kQuietMillis);
    EXPECT_EQ(Text(file.Take()), "first, longer");
}

// A writer replaces the file by write-then-rename as fast as it can while we take it; after
// each burst it waits until its last version is gone. That last version must always be read.
TEST(DroppedFile, StressNoLastVersionIsDeletedUnread) {
    TempDir dir;
    constexpr int kTrials = 2000;
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t child = ::fork();
    if (child == 0) {
        auto start = std::chrono::steady_clock::now();
        int trial = 1;
        // Bounded in time as well, for slow machines.
        for (;
             trial <= kTrials && std::chrono::steady_clock::now() - start < std::chrono::seconds(8);
             ++trial) {
            for (int version = 1; version <= 1 + trial % 3; ++version) {
                ReplaceFile("vivod.txt", std::to_string(trial) + ":" + std::to_string(version));
            }
            auto wait_start = std::chrono::steady_clock::now();
            while (Exists("vivod.txt") || Exists(".vivod.txt.infoscreen-taken")) {
                if (std::chrono::steady_clock::now() - wait_start > std::chrono::seconds(1)) {
                    ::_exit(2);
                }
            }
        }
        int completed = trial - 1;
        ssize_t ignored = ::write(report[1], &completed, sizeof completed);
        (void)ignored;
        ::_exit(0);
    }
    ::close(report[1]);
    platform::ManualClock clock;
    DroppedFile file("vivod.txt", kBoardFileLimit, clock);
    std::set<std::string> taken;
    int status = 0;
    for (;;) {
        try {
            if (file.Poll()) {
                taken.insert(Text(file.Take()));
            }
        } catch (const platform::FileError&) {
            // vanished or in use between the test and the take: the next poll sees it
        }
        if (::waitpid(child, &status, WNOHANG) == child) {
            break;
        }
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer stalled: " << status;
    int completed = 0;
    ASSERT_EQ(::read(report[0], &completed, sizeof completed), ssize_t(sizeof completed));
    ::close(report[0]);
    int lost = 0;
    for (int trial = 1; trial <= completed; ++trial) {
        lost += taken.count(std::to_string(trial) + ":" + std::to_string(1 + trial % 3)) == 0;
    }
    std::printf("stress: %d trials, %d last versions lost\n", completed, lost);
    EXPECT_GT(completed, 100);
    EXPECT_EQ(lost, 0) << "of " << completed << " trials";
}

// A held request stays under the private name, cut down to what is left, until it is
// released; whatever ended the program meanwhile, the next start takes the rest first, and
// a newer request waits at the public name for its turn.
TEST(DroppedFile, AHeldRequestIsCutDownAndTakenFirstAfterAnyEnd) {
    TempDir dir;
    platform::ManualClock clock;
    {
        DroppedFile file("call.txt", kCallFileLimit, clock);
        WriteFile("call.txt", "1\r\n2\r\n3\r\n");
        const platform::TakenRequest call = file.TakeAndHold();
        ASSERT_EQ(call.content, "1\r\n2\r\n3\r\n");
        EXPECT_FALSE(call.from_earlier_run);
        EXPECT_FALSE(Exists("call.txt"));  // taken, as the queue program sees it
        EXPECT_EQ(file.Current(), DroppedFile::State::Held);
        WriteFile("call.txt", "newer\r\n");
        file.CutDownTo("2\r\n3\r\n");
        EXPECT_EQ(file.Counts().taken, 1u);
    }  // ended without a word, as by a kill
    DroppedFile next_start("call.txt", kCallFileLimit, clock);
    ASSERT_TRUE(next_start.Poll());
    const platform::TakenRequest rest = next_start.TakeAndHold();
    EXPECT_EQ(rest.content, "2\r\n3\r\n");
    EXPECT_TRUE(rest.from_earlier_run);
    next_start.Release();
    EXPECT_EQ(next_start.Current(), DroppedFile::State::Idle);
    EXPECT_FALSE(Exists(".call.txt.infoscreen-taken"));
    const platform::TakenRequest newer = next_start.TakeAndHold();
    EXPECT_EQ(newer.content, "newer\r\n");
    EXPECT_FALSE(newer.from_earlier_run);
    next_start.Release();
    EXPECT_TRUE(NothingLeft());
    EXPECT_EQ(next_start.Counts().taken, 1u);  // the rest was counted by the run that took it
}

// A power cut can leave a claim empty (the queue program's file not yet on the disk) or, were
// the disk to lose part of a write, a rest cut short at any byte: each is set aside with one
// line, never carried out, and the newer request comes next.
TEST(DroppedFile, AClaimLeftEmptyOrCutShortIsSetAside) {
    TempDir dir;
    platform::ManualClock clock;
    std::string whole;
    {
        DroppedFile file("call.txt", kCallFileLimit, clock);
        WriteFile("call.txt", "1\r\n2\r\n");
        Text(file.TakeAndHold());
        file.CutDownTo("2\r\n");
        whole = ReadFile(".call.txt.infoscreen-taken");
    }
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        WriteFile(".call.txt.infoscreen-taken", whole.substr(0, length));
        WriteFile("call.txt", "newer\r\n");
        DroppedFile file("call.txt", kCallFileLimit, clock);
        ::testing::internal::CaptureStderr();
        std::string taken;
        try {
            taken = Text(file.TakeAndHold());
        } catch (const platform::FileError&) {
            taken = "(set aside)";
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (length == whole.size()) {
            EXPECT_EQ(taken, "2\r\n");
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_EQ(taken, "(set aside)") << length;
        EXPECT_NE(said.find("set a request aside"), std::string::npos) << length << ": " << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << length << ": one line\n" << said;
        file.Release();
        EXPECT_EQ(Text(file.TakeAndHold()), "newer\r\n") << length;
        file.Release();
    }
}

}  // namespace

namespace {

// The system's disk, taken for a network file system of that kind: on "nfs", a rename without
// replacing is refused as NFS refuses it.
class NetworkDisk : public platform::OperatingSystemDisk {
  public:
    explicit NetworkDisk(std::string kind) : kind_(std::move(kind)) {}
    std::optional<std::string> NetworkFileSystemOf(const std::string&) const override {
        return kind_;
    }
    platform::RenameOutcome RenameIfFree(const std::string& from, const std::string& to) override {
        if (kind_ == "nfs") {
            throw platform::NoReplaceUnsupported();
        }
        return OperatingSystemDisk::RenameIfFree(from, to);
    }

  private:
    std::string kind_;
};

// A writer that creates the file, closes it, and opens it again to write (the kernel's SMB
// client does so): the empty file between is no request. A file that stays empty is one, once
// quiet.
TEST(DroppedFile, AnEmptyFileIsTakenOnlyOnceItHasStayedEmpty) {
    TempDir dir;
    platform::ManualClock clock;
    DroppedFile file("vivod.txt", kBoardFileLimit, clock);
    WriteFile("vivod.txt", "");
    EXPECT_FALSE(file.Poll());
    clock.Advance(100);
    EXPECT_FALSE(file.Poll());
    EXPECT_EQ(Text(file.Take()), kBusy);
    WriteFile("vivod.txt", "Окно 3");  // the second open, in place
    EXPECT_TRUE(file.Poll()) << "not empty: a lease says whether its writer is done";
    EXPECT_EQ(Text(file.Take()), "Окно 3");

    WriteFile("vivod.txt", "");
    EXPECT_FALSE(file.Poll());
    clock.Advance(platform::kQuietMillis);
    ASSERT_TRUE(file.Poll());
    EXPECT_EQ(Text(file.Take()), "");
    EXPECT_FALSE(Exists("vivod.txt"));
}

// On a network file system a lease sees no writer on another machine: every request waits
// until it has not changed for the quiet time, and the journal says so once for the folder.
TEST(DroppedFile, OnANetworkFileSystemEveryRequestWaitsUntilQuiet) {
    TempDir dir;
    NetworkDisk network("cifs");
    platform::ManualClock clock;
    ::testing::internal::CaptureStderr();
    const auto lease = platform::WriterCheck::Lease;
    DroppedFile board("vivod.txt", kBoardFileLimit, clock, lease, network);
    DroppedFile call("call.txt", kCallFileLimit, clock, lease, network);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("is on a network file system (cifs): a read lease sees no writer on "
                        "another machine, so a request is taken once it has not changed for "
                        "200 ms"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line for the folder\n" << said;

    WriteFile("vivod.txt", "A-01");
    EXPECT_FALSE(board.Poll());
    clock.Advance(150);
    WriteFile("vivod.txt", "A-01 B-02");  // the writer's second piece
    EXPECT_FALSE(board.Poll());
    clock.Advance(150);
    EXPECT_FALSE(board.Poll());
    EXPECT_EQ(Text(board.Take()), kBusy);
    clock.Advance(platform::kQuietMillis - 150);
    ASSERT_TRUE(board.Poll());
    EXPECT_EQ(Text(board.Take()), "A-01 B-02");
    EXPECT_FALSE(Exists("vivod.txt"));
}

// NFS cannot rename without replacing: a claim that fails is not put back under its public
// name (a newer request there would be replaced) but taken first again, and set aside at
// last.
TEST(DroppedFile, WhereRenamesMayReplaceAFailedClaimStaysClaimed) {
    TempDir dir;
    NetworkDisk network("nfs");
    platform::ManualClock clock;
    bool failing = true;
    ::testing::internal::CaptureStderr();
    Observed observed("vivod.txt", kBoardFileLimit, clock,
                      FailAfterRead(failing, std::runtime_error("read failed")), network);
    DroppedFile& file = observed.file;
    WriteFile("vivod.txt", "poison");
    EXPECT_FALSE(file.Poll());
    clock.Advance(platform::kQuietMillis);
    ASSERT_TRUE(file.Poll());
    for (int attempt = 1; attempt < platform::kMaxClaimFailures; ++attempt) {
        EXPECT_THROW(Text(file.Take()), std::runtime_error);
        EXPECT_EQ(ReadFile(".vivod.txt.infoscreen-taken"), "poison");
        EXPECT_FALSE(Exists("vivod.txt"));
        EXPECT_EQ(file.Current(), DroppedFile::State::Claimed);
    }
    EXPECT_THROW(Text(file.Take()), std::runtime_error);
    EXPECT_EQ(ReadFile(".vivod.txt.infoscreen-refused"), "poison");
    failing = false;

    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot rename without replacing"), std::string::npos) << said;
    EXPECT_EQ(file.Counts().set_aside, 1u);
}

}  // namespace

namespace {

// A file server that went away: the poll returns within the probe's bound and takes nothing;
// the request waits, and is taken once the folder answers again.
TEST(DroppedFile, AFolderThatDoesNotAnswerHoldsNoPollUp) {
    TempDir dir;
    NetworkDisk network("nfs");
    platform::ManualClock clock;
    ::testing::internal::CaptureStderr();
    DroppedFile file("vivod.txt", kBoardFileLimit, clock, platform::WriterCheck::Lease, network);
    WriteFile("vivod.txt", "Окно 2");
    EXPECT_FALSE(file.Poll());
    clock.Advance(platform::kQuietMillis);

    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
    };
    // Shared with the check, which returns after the test's probe has gone.
    auto gate = std::make_shared<Gate>();
    file.ProbeFolderWith(std::make_unique<platform::FolderProbe>("site", 1, [gate] {
        std::unique_lock lock(gate->mutex);
        gate->changed.wait(lock, [&] { return gate->open; });
    }));
    EXPECT_FALSE(file.Poll());
    EXPECT_FALSE(file.Poll());
    EXPECT_EQ(ReadFile("vivod.txt"), "Окно 2");

    file.ProbeFolderWith(std::make_unique<platform::FolderProbe>("site", 10'000, [] {}));
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
        gate->changed.notify_all();
    }
    ASSERT_TRUE(file.Poll());
    EXPECT_EQ(Text(file.Take()), "Окно 2");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("\"site\" does not answer"), std::string::npos) << said;
}

}  // namespace
