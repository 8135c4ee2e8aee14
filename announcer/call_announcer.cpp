#include "announcer/call_announcer.h"

#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/text_encoding.h"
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
                             std::function<void()> news)
    : values_(values),
      sound_(sound),
      loop_(loop),
      news_(std::move(news)),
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
    if (call_file_name_ != values_.call_file_name) {
        call_file_name_ = values_.call_file_name;
        call_file_.reset();
        if (const auto path = platform::LocalPath(call_file_name_)) {
            call_file_ =
                std::make_unique<platform::DroppedFile>(*path, kCallFileLimit, loop_.Clock());
            call_file_->KeepRecordOfKeptFileIn(state_folder_);
            if (news_) {
                call_file_->WatchFolder(news_);
            }
        } else {
            platform::LogLine("the call file's name \"" + platform::DisplayUtf8(call_file_name_) +
                              "\" has a byte that is no character in Windows-1251; no call "
                              "file is read until the settings name another");
        }
    }
    if (!call_file_ || !call_file_->Present()) {
        return;
    }
    // Taking the file deletes it before anything plays.
    toolkit::LineBuffer lines;
    lines.SetText(call_file_->Take());
    std::size_t played = 0;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        if (loop_.Quitting()) {
            // The program is ending in the middle of the run: what has not started yet is
            // given back, so that the next start plays exactly the rest.
            PutBackFrom(lines, i);
            break;
        }
        auto number = SoundNumber(lines.Line(i));
        // A line that selects no sound plays nothing and gets no pause; the run goes on, as
        // the file is gone and its later lines would be lost otherwise.
        if (!number || *number < 0 || std::size_t(*number) >= values_.sound_files.size()) {
            continue;
        }
        if (played == kMaxSoundsPerCall) {
            // No ticks run while sounds play: a runaway file must not mute the board for days.
            platform::LogLine("call file: played " + std::to_string(kMaxSoundsPerCall) +
                              " sounds; lines " + std::to_string(i + 1) + " to " +
                              std::to_string(lines.Count()) + " are skipped");
            break;
        }
        Play(values_.sound_files[std::size_t(*number)]);
        ++played;
        loop_.WaitWithoutTicks(loop_.Now() + kPauseAfterSound);
    }
}

void CallAnnouncer::PutBackFrom(const toolkit::LineBuffer& lines, std::size_t first_line) {
    std::string rest;
    for (std::size_t i = first_line; i < lines.Count(); ++i) {
        rest += lines.Line(i) + "\r\n";
    }
    call_file_->PutBack(rest);
}

void CallAnnouncer::Play(const std::string& name) {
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
    const platform::Millis length = sound_.Start(*path).value_or(0);
    loop_.WaitWithoutTicks(loop_.Now() + length);
    sound_.Finish();
}

}  // namespace announcer
