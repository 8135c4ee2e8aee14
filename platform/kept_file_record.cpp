#include "platform/kept_file_record.h"

#include <cstdio>

#include "platform/log.h"

namespace platform {
namespace {

// A record is three numbers and a path: anything larger is no record of ours.
constexpr ReadLimit kRecordLimit{64 * 1024, "a kept file's record"};

}  // namespace

KeptFileRecord::KeptFileRecord(const std::string& folder, const std::string& request_path,
                               const std::string& claim_path)
    : request_path_(request_path), claim_path_(claim_path) {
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
        text = OpenFile(record_path_, kRecordLimit, WriterCheck::NoLease).ReadAll();
    } catch (const FileError&) {
        return std::nullopt;  // none (or unreadable: as none)
    }
    FileIdentity recorded;
    FileIdentity now;
    // A record cut short (a power cut while it was written) is as none: it is whole only as
    // its writer would write it.
    const bool whole = std::sscanf(text.c_str(), "%lld %lld %lld", &recorded.inode, &recorded.size,
                                   &recorded.modified_ns) == 3 &&
                       text == TextOf(recorded);
    auto holds_it = [&](const std::string& path) {
        return !path.empty() && IdentityOf(path, now) &&
               now.SameVersion(recorded, Devices::Ignored);
    };
    if (!whole || !(holds_it(request_path_) || holds_it(claim_path_))) {
        Clear();  // the request went or changed: whatever is there now is new
        return std::nullopt;
    }
    return now;
}

void KeptFileRecord::Record(const FileIdentity& identity) const {
    if (record_path_.empty()) {
        return;
    }
    if (const int error = WriteRecordFile(record_path_, TextOf(identity)); error != 0) {
        LogLine("cannot record the kept request \"" + request_path_ + "\" in \"" + record_path_ +
                "\" (" + WriteErrorText(error) + "); after a restart it is taken again");
    }
}

void KeptFileRecord::Clear() {
    if (record_path_.empty()) {
        return;
    }
    const int error = RemoveRecordFile(record_path_);
    if (error == 0) {
        clear_failure_logged_ = false;
    } else if (!clear_failure_logged_) {
        clear_failure_logged_ = true;
        LogLine("cannot remove the record \"" + record_path_ + "\" (" + SystemErrorText(error) +
                ")");
    }
}

std::string KeptFileRecord::TextOf(const FileIdentity& identity) const {
    return std::to_string(identity.inode) + " " + std::to_string(identity.size) + " " +
           std::to_string(identity.modified_ns) + "\n" + AbsolutePath(request_path_) + "\n";
}

}  // namespace platform
