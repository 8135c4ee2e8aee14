/*
 * Wraps another disk so that a test can step in at set points of a take. Open hands out a wrapped
 * file that carries the observer on to the read, and Rename reports a claim. The observer runs on
 * the caller's thread after the wrapped call has returned, so what it changes or throws meets a
 * step already done.
 */
#include "tests/support/observed_disk.h"

namespace testing_support {
namespace {

bool EndsWith(const std::string& text, std::string_view tail) {
    // The length is tested first: for a shorter text the subtraction would wrap round and compare
    // would throw.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The opened file, which calls the observer once it has been read.
class ObservedFile final : public platform::RequestFile {
  public:
    ObservedFile(std::unique_ptr<platform::RequestFile> file, const TakeObserver& observer)
        : file_(std::move(file)), observer_(observer) {}

    bool Leased() const override { return file_->Leased(); }
    const platform::FileIdentity& Identity() const override { return file_->Identity(); }
    std::string ReadAll() override {
        // Read before the observer runs, so a change it makes to the file cannot alter the content
        // returned.
        std::string content = file_->ReadAll();
        observer_(TakeStep::Read);
        return content;
    }
    bool StillUndisturbed() const override { return file_->StillUndisturbed(); }
    bool IsSameFileAs(const std::string& path) const override { return file_->IsSameFileAs(path); }
    void Close() override { file_->Close(); }
    void Sync() const override { file_->Sync(); }

  private:
    std::unique_ptr<platform::RequestFile> file_;
    // Refers to the disk's own observer, so a file must not outlive the ObservedDisk that opened
    // it.
    const TakeObserver& observer_;
};

}  // namespace

std::unique_ptr<platform::RequestFile> ObservedDisk::Open(const std::string& path,
                                                          platform::ReadLimit limit,
                                                          platform::WriterCheck check) {
    auto file = std::make_unique<ObservedFile>(disk_.Open(path, limit, check), observer_);
    observer_(TakeStep::Opened);
    return file;
}

std::optional<platform::SystemError> ObservedDisk::Rename(const std::string& from,
                                                          const std::string& to) {
    std::optional<platform::SystemError> failed = disk_.Rename(from, to);
    // A claim: the request renamed to its private name.
    if (!failed && EndsWith(to, ".infoscreen-taken")) {
        // The file already stands at its new name here, and a throw leaves it there.
        observer_(TakeStep::Claimed);
    }
    return failed;
}

}  // namespace testing_support
