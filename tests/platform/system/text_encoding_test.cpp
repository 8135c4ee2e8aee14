/*
 * Checks that valid UTF-8 is shown unchanged, that other bytes are read as Windows-1251, and that
 * validation and decoding follow the strict UTF-8 rules.
 */
#include "platform/system/text_encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEncoding, Utf8StaysAndEverythingElseIsWindows1251) {
    // The pair C0 80 becomes two letters, one for each byte, and 98 becomes U+FFFD, whose UTF-8
    // form is EF BF BD.
    const std::pair<std::string, std::string> cases[] = {
        {"Окно 3", "Окно 3"}, {"\xCE\xEA\xED\xEE 3", "Окно 3"},  // Windows-1251
        {"plain", "plain"},   {"\x98", "\xEF\xBF\xBD"},          // no character in Windows-1251
        {"\xC0\x80", "АЂ"},                                      // overlong UTF-8 is no UTF-8
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(platform::DisplayUtf8(text), shown) << text;
    }
}

TEST(TextEncoding, ValidUtf8) {
    const std::pair<std::string, bool> cases[] = {
        {"aЖ", true}, {"\xC0\x80", false} /* overlong */, {"\xED\xA0\x80", false} /* surrogate */};
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(platform::IsValidUtf8(text), valid) << text;
    }
}

TEST(TextEncoding, DecodesUtf8ToCodePoints) {
    EXPECT_EQ(platform::DecodeUtf8("aЖ"), (std::u32string{U'a', U'Ж'}));
}

}  // namespace
