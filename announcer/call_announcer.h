#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/requests/dropped_file.h"
#include "platform/sound/sound_output.h"
#include "settings/settings.h"
#include "toolkit/event_loop.h"
#include "toolkit/line_buffer.h"

namespace announcer {

// The pause after each sound.
inline constexpr platform::Millis kPauseAfterSound = 1000;
// The most sounds one call file plays; the lines after are skipped with a line on standard
// error.
inline constexpr std::size_t kMaxSoundsPerCall = 100;
inline constexpr platform::ReadLimit kCallFileLimit{1 * platform::kMebibyte, "a call file"};

// The sound number of a call-file line: the line without its first "_", by the integer
// conversion. None when that is no number.
std::optional<std::int32_t> SoundNumber(std::string line);

// Polls for the call file and plays the sounds that its lines number.
class CallAnnouncer {
  public:
    // The call file's name is read from `values` at every poll. A call file that was played
    // but could not be deleted is recorded in `state_folder` (if any), so that a restart does
    // not play it again. With `on_change`, the call file's folder is watched, and `on_change` is
    // called (from the watch's thread) when a file may have come there.
    CallAnnouncer(const settings::Settings& values, platform::SoundOutput& sound,
                  toolkit::EventLoop& loop, std::string state_folder = {},
                  std::function<void()> on_change = {});

    // One poll: takes the call file if there is one and plays its sounds one after another
    // with a second's pause after each. While sounds play no tick runs, but the window keeps
    // answering the window system. The call file stays claimed until its last sound has
    // played, cut down after each sound to the lines after it: when the program ends during
    // the run, however it ends, the next start plays the rest first, from the sound that was
    // cut (a stop in a pause replays nothing). Lets no error escape.
    void Poll();

    // After a poll: true when the polls may rest until `on_change` (DroppedFile::MayRest), or
    // when no call file is named (or its name names nothing here).
    bool MayRest() { return !call_file_ || call_file_->MayRest(); }
    // Reads the watch's pending events at once (tests on virtual time).
    void DrainEvents() {
        if (call_file_) {
            call_file_->DrainEvents();
        }
    }

    // Called once a call is taken, before its first sound: wakes a sleeping screen and says
    // how long to wait before that sound (HDMI sound needs the picture's signal). The rest of
    // the call keeps its pace.
    void SetBeforeCall(std::function<platform::Millis()> handler) {
        before_call_ = std::move(handler);
    }

    // True from the start of a poll to its end: sounds may be playing.
    bool Announcing() const { return announcing_; }

    // What became of the call files so far.
    platform::DroppedFile::Tally RequestCounts() const {
        return call_file_ ? call_file_->Counts() : platform::DroppedFile::Tally{};
    }

  private:
    // What became of a call's lines.
    struct CallRun {
        std::size_t played = 0;
        bool ended_early = false;  // the program is ending: the claim holds what is left
    };

    void PlayAll();
    // A new call file's name in the settings: the channel for it.
    void FollowCallFileName();
    CallRun PlayLines(const toolkit::LineBuffer& lines);
    // Before a call's first sound: waits as long as the screen asks to wake (HDMI sound needs
    // the picture). False when the program began to end meanwhile.
    bool WaitForScreen();
    static std::string RestFrom(const toolkit::LineBuffer& lines, std::size_t first_line);
    // Plays the sound to its end; false when the program began to end before it did.
    bool Play(const std::string& name);

    const settings::Settings& values_;
    platform::SoundOutput& sound_;
    toolkit::EventLoop& loop_;
    std::unique_ptr<platform::DroppedFile> call_file_;
    std::function<void()> changed_;
    std::function<platform::Millis()> before_call_;
    std::string call_file_name_;
    // Sound names (as written) already logged as naming nothing here: each is logged once.
    std::set<std::string> unreadable_names_told_;
    std::string state_folder_;
    bool announcing_ = false;
};

}  // namespace announcer
