#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/requests/channel_disk.h"

namespace testing_support {

// The steps of a take that a test interferes between: the file opened, claimed (renamed to a
// private name), read.
enum class TakeStep { Opened, Claimed, Read };
using TakeObserver = std::function<void(TakeStep)>;

// A disk that calls the observer after each of those steps, and otherwise is the disk it wraps
// (the system's, or one in memory). What the observer throws comes out of the step, as a fault
// of the disk would (a std::runtime_error as a failed read), or, for what no step catches, as
// the end of the program.
class ObservedDisk final : public platform::ChannelDisk {
  public:
    ObservedDisk(platform::ChannelDisk& disk, TakeObserver observer)
        : disk_(disk), observer_(std::move(observer)) {}

    std::optional<platform::FileIdentity> IdentityOf(const std::string& path) const override {
        return disk_.IdentityOf(path);
    }
    bool AnythingAt(const std::string& path) const override { return disk_.AnythingAt(path); }
    bool OddThingAt(const std::string& path) const override { return disk_.OddThingAt(path); }
    std::optional<std::string> NetworkFileSystemOf(const std::string& folder) const override {
        return disk_.NetworkFileSystemOf(folder);
    }
    std::unique_ptr<platform::FolderProbe> ProbeFor(const std::string& folder) const override {
        return disk_.ProbeFor(folder);
    }
    std::unique_ptr<platform::RequestFile> Open(const std::string& path, platform::ReadLimit limit,
                                                platform::WriterCheck check) override;
    std::optional<platform::SystemError> Rename(const std::string& from,
                                                const std::string& to) override;
    std::optional<platform::SystemError> Unlink(const std::string& path) override {
        return disk_.Unlink(path);
    }
    platform::RenameOutcome RenameIfFree(const std::string& from, const std::string& to) override {
        return disk_.RenameIfFree(from, to);
    }
    void RemoveAll(const std::string& path) override { disk_.RemoveAll(path); }
    void ReplaceWholeFile(const std::string& path, std::string_view content) override {
        disk_.ReplaceWholeFile(path, content);
    }
    void SyncFolderOf(const std::string& path) override { disk_.SyncFolderOf(path); }
    void WriteRecordFile(const std::string& path, std::string_view content) override {
        disk_.WriteRecordFile(path, content);
    }
    void RemoveRecordFile(const std::string& path) override { disk_.RemoveRecordFile(path); }
    std::string ReadRecordFile(const std::string& path, platform::ReadLimit limit) override {
        return disk_.ReadRecordFile(path, limit);
    }

  private:
    platform::ChannelDisk& disk_;
    TakeObserver observer_;
};

}  // namespace testing_support
