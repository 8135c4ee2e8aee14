/*
 * Checks the display conversion, the validation and the decoding of text in one test, on both
 * UTF-8 and Windows-1251 bytes.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEncoding, Utf8StaysAndEverythingElseIsWindows1251) {
    EXPECT_EQ(platform::DisplayUtf8("Окно 3"), "Окно 3");
    EXPECT_EQ(platform::DisplayUtf8("\xCE\xEA\xED\xEE 3"), "Окно 3");  // Windows-1251
    EXPECT_EQ(platform::DisplayUtf8("plain"), "plain");
    EXPECT_EQ(platform::DisplayUtf8("\x98"), "\xEF\xBF\xBD");  // no character in 1251
    EXPECT_FALSE(platform::IsValidUtf8("\xC0\x80"));           // overlong
    // These bytes would decode to U+D800, half of a UTF-16 pair.
    EXPECT_FALSE(platform::IsValidUtf8("\xED\xA0\x80"));       // surrogate
    EXPECT_EQ(platform::DecodeUtf8("aЖ"), (std::u32string{U'a', U'Ж'}));
}

}  // namespace
