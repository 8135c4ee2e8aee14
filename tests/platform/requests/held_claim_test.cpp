#include "platform/requests/held_claim.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/system/files.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::WriteFile;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A claim that cannot be cut down (a full disk: here its folder gone) fails at every sound of a
// call: said once, and again only after a cut succeeded in between.
TEST(HeldClaim, AFailureToCutItDownIsSaidOnceUntilACutSucceeds) {
    testing_support::TempDir dir;
    WriteFile("calls/.call.txt.infoscreen-taken", "1\n2\n3\n4\n");
    platform::HeldClaim claim("calls/.call.txt.infoscreen-taken");
    claim.Hold(*platform::SystemDisk().Open("calls/.call.txt.infoscreen-taken",
                                            {1024, "a call file"}, platform::WriterCheck::Lease));
    const std::string cut_line = "cannot cut the claim";
    ::testing::internal::CaptureStderr();
    std::filesystem::rename("calls", "gone");
    for (int sound = 0; sound < 3; ++sound) {
        claim.CutDownTo("4\n");
    }
    std::filesystem::rename("gone", "calls");
    claim.CutDownTo("3\n4\n");
    std::filesystem::rename("calls", "gone");
    claim.CutDownTo("4\n");
    claim.CutDownTo("");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(said, cut_line), 2u) << said;
}

}  // namespace
