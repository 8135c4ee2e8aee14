#include "platform/screen/font.h"

#include <gtest/gtest.h>

namespace {

TEST(Font, ComicSansFallsBackToComicNeue) {
    auto font = platform::Font::Open({"Comic Sans MS", true, 20});
    EXPECT_NE(font->file().find("ComicNeue"), std::string::npos) << font->file();
}

TEST(Font, CyrillicTakesAFontThatHasItsLetters) {
    const std::u32string cyrillic = U"Окно";
    auto comic = platform::Font::Open({"Comic Sans MS", true, 20});
    ASSERT_FALSE(comic->Covers(cyrillic));  // Comic Neue has no Cyrillic
    // The same request as above, so only the text can change the choice.
    auto font = platform::Font::Open({"Comic Sans MS", true, 20}, cyrillic);
    EXPECT_TRUE(font->Covers(cyrillic)) << font->file();
}

}  // namespace
