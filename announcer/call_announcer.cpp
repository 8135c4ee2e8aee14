#include "announcer/call_announcer.h"

#include <string>
#include <utility>

#include "platform/system/files.h"
#include "platform/system/log.h"
#include "platform/system/text_encoding.h"
#include "settings/integer_conversion.h"

namespace announcer {

std::optional<std::int32_t> SoundNumber(std::string line) {
    std::size_t underscore = line.find('_');
    if (underscore != std::string::npos) {
        line.erase(underscore, 1);
    }
    return settings::TryStrToInt(line);
}

CallAnnouncer::CallAnnouncer(const settings::Settings& values, platform::SoundOutput& sound,
                             toolkit::EventLoop& loop, std::string state_folder,
                             std::function<void()> on_change)
    : values_(values),
      sound_(sound),
      loop_(loop),
      changed_(std::move(on_change)),
      state_folder_(std::move(state_folder)) {}

void CallAnnouncer::Poll() {
    announcing_ = true;
    try {
        PlayAll();
    } catch (const std::exception&) {
        // The file stays where it could not be taken, and the next poll tries again.
    }
    announcing_ = false;
}

void CallAnnouncer::PlayAll() {
    if (values_.call_file_name.empty()) {
        return;
    }
    FollowCallFileName();
    if (!call_file_ || !call_file_->Poll()) {
        return;
    }
    // The call is held under its private name until its last sound has played, cut down to
    // what is left after each: whatever ends the program (a stop, a kill, a power cut), the
    // next start plays the rest, at most the sound that was playing again.
    const platform::TakenRequest call = call_file_->TakeAndHold();
    if (!call.Taken()) {
        return;  // the writer is still at work, or nothing was there: the next poll
    }
    toolkit::LineBuffer lines;
    lines.SetText(call.content);
    const bool rest_of_earlier_run = call.from_earlier_run;
    const CallRun run = PlayLines(lines);
    if (rest_of_earlier_run) {
        platform::LogLine("the rest of a call taken before the restart: " +
                          std::to_string(run.played) + (run.played == 1 ? " sound" : " sounds"));
    }
    if (!run.ended_early) {
        call_file_->Release();
    }
}

void CallAnnouncer::FollowCallFileName() {
    if (call_file_name_ == values_.call_file_name) {
        return;
    }
    call_file_name_ = values_.call_file_name;
    call_file_.reset();
    const std::optional<std::string> path = platform::LocalPath(call_file_name_);
    if (!path) {
        platform::LogLine("the call file's name \"" + platform::DisplayUtf8(call_file_name_) +
                          "\" has a byte that is no character in Windows-1251; no call "
                          "file is read until the settings name another");
        return;
    }
    call_file_ = std::make_unique<platform::DroppedFile>(*path, kCallFileLimit, loop_.Clock());
    call_file_->RecordKeptFilesIn(state_folder_);
    if (changed_) {
        call_file_->WatchFolder(changed_);
    }
}

CallAnnouncer::CallRun CallAnnouncer::PlayLines(const toolkit::LineBuffer& lines) {
    CallRun run;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        const std::optional<std::int32_t> number = SoundNumber(lines.Line(i));
        // A line that selects no sound plays nothing and gets no pause; the run goes on.
        if (!number || *number < 0 || std::size_t(*number) >= values_.sound_files.size()) {
            continue;
        }
        if (run.played == kMaxSoundsPerCall) {
            // No ticks run while sounds play: a runaway file must not mute the board for days.
            platform::LogLine("call file: played " + std::to_string(kMaxSoundsPerCall) +
                              " sounds; lines " + std::to_string(i + 1) + " to " +
                              std::to_string(lines.Count()) + " are skipped");
            break;
        }
        // Stopped before this sound, or in the middle of it: the claim still holds it, so the
        // next start plays it (again whole), then the rest.
        if (loop_.Quitting() || (run.played == 0 && !WaitForScreen()) ||
            !Play(values_.sound_files[std::size_t(*number)])) {
            run.ended_early = true;
            break;
        }
        ++run.played;
        if (i + 1 < lines.Count()) {
            call_file_->CutDownTo(RestFrom(lines, i + 1));
        } else {
            call_file_->Release();
        }
        loop_.WaitWithoutTicks(loop_.Now() + kPauseAfterSound);
    }
    return run;
}

bool CallAnnouncer::WaitForScreen() {
    if (before_call_) {
        if (const platform::Millis lead = before_call_(); lead > 0) {
            loop_.WaitWithoutTicks(loop_.Now() + lead);
        }
    }
    return !loop_.Quitting();
}

std::string CallAnnouncer::RestFrom(const toolkit::LineBuffer& lines, std::size_t first_line) {
    std::string rest;
    for (std::size_t i = first_line; i < lines.Count(); ++i) {
        rest += lines.Line(i) + "\r\n";
    }
    return rest;
}

bool CallAnnouncer::Play(const std::string& name) {
    std::optional<std::string> path = platform::LocalPath(name);
    if (!path) {
        if (unreadable_names_told_.insert(name).second) {
            platform::LogLine("the sound name \"" + platform::DisplayUtf8(name) +
                              "\" has a byte that is no character in Windows-1251; the chime "
                              "plays in its place");
        }
        path.emplace();  // the chime
    }
    // A sound that no device plays takes no time; the pause after it still comes, so a call
    // keeps its pace while the device is away.
    const platform::Millis length = sound_.Start(*path).length;
    const platform::Millis end = loop_.Now() + length;
    loop_.WaitWithoutTicks(end);
    if (loop_.Now() < end) {
        sound_.Cut();  // nobody hears more of a sound that is played again whole
        return false;
    }
    sound_.Finish();
    return true;
}

}  // namespace announcer
