// readimagefile: pictures of every decoded format drawn stretched and upright into a rectangle
// of the active page, and files that draw nothing without a word.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "drawing_fixture.h"
#include "imagefile_fixtures.h"
#include "platform/dialogs/dialogs.h"

using namespace image_test;

namespace {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Four quadrants of `size` pixels square: red and green above, blue and white below, so a
// picture drawn upside down or mirrored shows it.
Picture quadrants(int size) {
    Picture picture{2 * size, 2 * size, {}};
    for (int y = 0; y < 2 * size; ++y)
        for (int x = 0; x < 2 * size; ++x)
            picture.pixels.push_back(y < size ? (x < size ? kRed : kGreen)
                                              : (x < size ? kBlue : kWhite));
    return picture;
}

bool near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int difference = int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF);
        if (std::abs(difference) > tolerance) return false;
    }
    return true;
}

class ReadImageFile : public drawing_test::DrawingTest {
protected:
    TempDirectory files;
};

struct Format {
    const char* name;
    std::function<void(const std::string&, const Picture&)> write;
    int quadrant;   // pixels per quadrant side in the file
    int tolerance;  // JPEG is lossy
};

TEST_F(ReadImageFile, EveryFormatDrawsStretchedAndUpright) {
    const Format formats[] = {
        {"picture.bmp", writeBmp, 1, 0},
        {"picture.png", writePng, 1, 0},
        {"picture.gif", writeGif, 1, 0},
        {"picture.jpg", writeJpeg, 16, 24},
        {"bitmap-frame.ico", writeIconWithBmpFrame, 1, 0},
        {"png-frame.ico", writeIconWithPngFrame, 1, 0},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        cleardevice();
        const std::string path = files / format.name;
        format.write(path, quadrants(format.quadrant));
        takeRepaints();

        // (10, 20)..(49, 39) is 40 by 20 pixels: each quadrant becomes 20 by 10.
        readimagefile(path.c_str(), 10, 20, 49, 39);
        EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"});
        struct Spot {
            int x, y;
            std::uint32_t colour;
        };
        const Spot spots[] = {
            {12, 22, kRed},  {27, 27, kRed},   {32, 22, kGreen}, {47, 28, kGreen}, {12, 32, kBlue},
            {27, 37, kBlue}, {32, 31, kWhite}, {47, 37, kWhite}, {10, 20, kRed},   {49, 39, kWhite},
        };
        for (const Spot& spot : spots)
            EXPECT_TRUE(near(at(spot.x, spot.y), spot.colour, format.tolerance))
                << "at (" << spot.x << ", " << spot.y << "): " << std::hex << at(spot.x, spot.y);
        // Nothing outside the rectangle.
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(at(x, 19), 0u) << x;
            ASSERT_EQ(at(x, 40), 0u) << x;
        }
        for (int y = 0; y < kHeight; ++y) {
            ASSERT_EQ(at(9, y), 0u) << y;
            ASSERT_EQ(at(50, y), 0u) << y;
        }
    }
}

TEST_F(ReadImageFile, OneRowOrColumnRectanglesAndReversedCorners) {
    const std::string path = files / "picture.png";
    writePng(path, quadrants(1));
    // A rectangle given right to left still starts at its left argument and is |right - left|
    // + 1 wide.
    readimagefile(path.c_str(), 100, 100, 97, 103);
    EXPECT_EQ(at(100, 100), kRed);
    EXPECT_EQ(at(103, 103), kWhite);
    EXPECT_EQ(at(99, 100), 0u);

    // A single pixel takes one of the picture's colours; which one is the sampling's choice.
    cleardevice();
    readimagefile(path.c_str(), 5, 5, 5, 5);
    EXPECT_TRUE(at(5, 5) == kRed || at(5, 5) == kGreen || at(5, 5) == kBlue || at(5, 5) == kWhite)
        << std::hex << at(5, 5);
    EXPECT_EQ(inkedPixels(), 1);
}

TEST_F(ReadImageFile, TheActivePageIsTheOneDrawnOn) {
    const std::string path = files / "picture.png";
    writePng(path, quadrants(1));
    setactivepage(2);
    readimagefile(path.c_str(), 0, 0, 9, 9);
    EXPECT_EQ(pagePixel(2, 0, 0), kRed);
    EXPECT_EQ(pagePixel(0, 0, 0), 0u);
}

TEST_F(ReadImageFile, FilesWithoutAPictureDrawNothingAndSayNothing) {
    writeBytes(files / "empty.png", {});
    writeBytes(files / "text.bmp", {'h', 'e', 'l', 'l', 'o'});
    std::vector<char> cut = pngBytes(quadrants(4));
    cut.resize(cut.size() / 2);
    writeBytes(files / "cut.png", cut);
    writeBytes(files / "metafile.emf", std::vector<char>(200, '\x01'));
    std::filesystem::create_directory(files / "folder.bmp");

    for (const char* name :
         {"missing.bmp", "empty.png", "text.bmp", "cut.png", "metafile.emf", "folder.bmp"}) {
        SCOPED_TRACE(name);
        ::testing::internal::CaptureStderr();
        readimagefile((files / name).c_str(), 0, 0, kWidth - 1, kHeight - 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(inkedPixels(), 0);
        EXPECT_TRUE(takeRepaints().empty());
    }
}

TEST_F(ReadImageFile, WithoutANameTheOpenDialogAsks) {
    const std::string path = files / "chosen.png";
    writePng(path, quadrants(1));
    platform::dialogs::scriptAnswer(std::nullopt);
    readimagefile(nullptr, 0, 0, 9, 9);
    EXPECT_EQ(inkedPixels(), 0);

    platform::dialogs::scriptAnswer(path);
    readimagefile(nullptr, 0, 0, 9, 9);
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(9, 9), kWhite);
}

}  // namespace
