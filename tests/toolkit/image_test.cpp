#include "toolkit/image.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::SolidJpeg;
using testing_support::TempDir;
using testing_support::WriteFile;

// A file of no known picture type is refused in the loader's words, and the view keeps the
// picture it shows.
TEST(Image, AFailedLoadKeepsThePicture) {
    TempDir dir;
    WriteFile("a.jpg", SolidJpeg(8, 8, 0x00C000));
    toolkit::Image view;
    view.SetBounds(0, 0, 8, 8);
    view.LoadFromFile("a.jpg");
    const toolkit::Picture* shown = view.CurrentPicture();
    ASSERT_NE(shown, nullptr);
    EXPECT_THROW(view.LoadFromFile("img/notes.txt"), std::runtime_error);
    try {
        view.LoadFromFile("img/picture.PNG");
        ADD_FAILURE() << "a .PNG file was loaded";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), "Unknown picture file extension (.PNG)");
    }
    EXPECT_EQ(view.CurrentPicture(), shown);
}

}  // namespace
