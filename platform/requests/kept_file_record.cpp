#include "platform/requests/kept_file_record.h"

#include <cstdio>

#include "platform/system/checksum.h"
#include "platform/system/log.h"

namespace platform {
namespace {

// A record is three numbers and a path: anything larger is no record of ours.
constexpr ReadLimit kRecordLimit{64 * 1024, "a kept file's record"};

}  // namespace

KeptFileRecord::KeptFileRecord(const std::string& folder, const std::string& request_path,
                               const std::string& claim_path, ChannelDisk& disk)
    : disk_(&disk), request_path_(request_path), claim_path_(claim_path) {
    if (!folder.empty()) {
        // "handled-": the name that records had from the start, which installed systems keep.
        record_path_ = RecordPathFor(folder, "handled", request_path);
    }
}

std::optional<FileIdentity> KeptFileRecord::Recalled() {
    if (record_path_.empty()) {
        return std::nullopt;
    }
    std::string text;
    try {
        text = disk_->ReadRecordFile(record_path_, kRecordLimit);
    } catch (const FileError&) {
        return std::nullopt;  // none (or unreadable: as none)
    }
    // A record cut short (a power cut while it was written) is as none.
    const std::optional<FileIdentity> recorded = Parse(text, AbsolutePath(request_path_));
    std::optional<FileIdentity> now;
    auto holds_it = [&](const std::string& path) {
        now = path.empty() ? std::nullopt : disk_->IdentityOf(path);
        return now && now->SameVersion(*recorded, Devices::Ignored);
    };
    if (!recorded || !(holds_it(request_path_) || holds_it(claim_path_))) {
        Clear();  // the request went or changed: whatever is there now is new
        return std::nullopt;
    }
    version_ = now;
    return now;
}

void KeptFileRecord::Record(const FileIdentity& identity) {
    version_ = identity;
    if (record_path_.empty()) {
        return;
    }
    try {
        disk_->WriteRecordFile(record_path_, Format(identity, AbsolutePath(request_path_)));
    } catch (const FileError& error) {
        LogLine("cannot record the kept request \"" + request_path_ + "\" in \"" + record_path_ +
                "\" (" + error.what() + "); after a restart it is taken again");
    }
}

void KeptFileRecord::Clear() {
    version_.reset();
    if (record_path_.empty()) {
        return;
    }
    try {
        disk_->RemoveRecordFile(record_path_);
        clear_failure_logged_ = false;
    } catch (const FileError& error) {
        if (!clear_failure_logged_) {
            clear_failure_logged_ = true;
            LogLine("cannot remove the record \"" + record_path_ + "\" (" + error.what() + ")");
        }
    }
}

namespace {

// The record's first form: the version's three numbers and the request's path, a line each.
// Records now have a head line before them and a line with the checksum of them after; one an
// earlier version wrote before an upgrade has neither, and is still read.
constexpr std::string_view kHead = "infoscreen kept request 2\n";

std::string FirstForm(const FileIdentity& identity, const std::string& absolute_path) {
    return std::to_string(identity.inode) + " " + std::to_string(identity.size) + " " +
           std::to_string(identity.modified_ns) + "\n" + absolute_path + "\n";
}

}  // namespace

std::string KeptFileRecord::Format(const FileIdentity& identity, const std::string& absolute_path) {
    const std::string first = FirstForm(identity, absolute_path);
    return std::string(kHead) + first + ChecksumText(first) + "\n";
}

std::optional<FileIdentity> KeptFileRecord::Parse(std::string_view text,
                                                  const std::string& absolute_path) {
    const bool second = text.starts_with(kHead);
    const std::string numbers(text.substr(second ? kHead.size() : 0));  // sscanf's terminator
    FileIdentity recorded;
    if (std::sscanf(numbers.c_str(), "%lld %lld %lld", &recorded.inode, &recorded.size,
                    &recorded.modified_ns) != 3) {
        return std::nullopt;
    }
    // Whole only as its writer would write it: the same text again from the numbers read.
    if (text != (second ? Format(recorded, absolute_path) : FirstForm(recorded, absolute_path))) {
        return std::nullopt;
    }
    return recorded;
}

}  // namespace platform
