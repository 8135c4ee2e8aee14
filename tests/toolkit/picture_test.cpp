#include "toolkit/picture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::SolidJpeg;
using testing_support::TempDir;
using testing_support::WriteFile;
using toolkit::Picture;

std::string LoadError(const std::string& path) {
    try {
        Picture::LoadFromFile(path);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

// What the loader says, as the error report shows it.
TEST(Picture, LoadErrorsInTheLoadersWords) {
    TempDir dir;
    WriteFile("a.png", "x");
    WriteFile("text.jpg", "this is no picture");
    EXPECT_EQ(LoadError("a.png"), "Unknown picture file extension (.png)");
    EXPECT_EQ(LoadError("img/none.jpg")
                  .rfind("Cannot open file \"" + dir.path() + "/img/none.jpg\". ", 0),
              0u)
        << LoadError("img/none.jpg");
    EXPECT_EQ(LoadError("text.jpg"), "JPEG error #53");
}

// Decoded at the first drawing at the view's size; the picture on screen stays (null) while
// its file is untouched and the view's size the same, and a rewritten file is a new picture.
TEST(Picture, DecodedWhenDrawnAndKeptWhileItsFileIsUntouched) {
    TempDir dir;
    WriteFile("a.jpg", SolidJpeg(64, 36, 0xE00000));
    std::unique_ptr<Picture> shown = Picture::LoadFromFile("a.jpg");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Pixels(), nullptr);
    EXPECT_FALSE(shown->Reusable());
    EXPECT_EQ(shown->Decode({32, 18}), std::nullopt);
    ASSERT_NE(shown->Pixels(), nullptr);
    EXPECT_EQ(shown->Pixels()->width, 32);
    EXPECT_TRUE(shown->WholeWithPixels());
    EXPECT_EQ(Picture::LoadFromFile("a.jpg", {32, 18}, {shown.get()}), nullptr);
    // The view has another size now (a new screen): the pixels on screen are not that size.
    EXPECT_NE(Picture::LoadFromFile("a.jpg", {64, 36}, {shown.get()}), nullptr);

    testing_support::ReplaceFile("a.jpg", SolidJpeg(64, 36, 0x00C000));
    std::unique_ptr<Picture> next = Picture::LoadFromFile("a.jpg", {32, 18}, {shown.get()});
    ASSERT_TRUE(next);
    next->Decode({32, 18});
    EXPECT_TRUE(testing_support::Near(next->Pixels()->At(5, 5), 0x00C000));
}

}  // namespace
