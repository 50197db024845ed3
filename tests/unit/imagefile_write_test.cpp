// writeimagefile: which pixels of which page a region captures, the file it writes, and the
// window menu's "Save image as...".
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <climits>
#include <csignal>
#include <string>

#include "drawing_fixture.h"
#include "imagefile_fixtures.h"
#include "platform/dialogs/dialogs.h"

using namespace image_test;

namespace {

// A colour that differs from pixel to pixel of the page, never black.
constexpr std::uint32_t pagePattern(int x, int y, int page = 0) {
    const std::uint32_t red = 1 + std::uint32_t(x * 3 + page * 50) % 254;
    const std::uint32_t green = 1 + std::uint32_t(y * 5) % 254;
    const std::uint32_t blue = 1 + std::uint32_t(x ^ y) % 127;
    return red << 16 | green << 8 | blue;
}

class WriteImageFile : public drawing_test::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        paintPage(0);
    }

    static void paintPage(int page) { DrawingTest::paintPage(page, pagePattern); }

    // Checks that `picture` is the page's rectangle from (left, top); pixels past the page's
    // right or bottom edge are black.
    static void expectCapture(const Picture& picture, int left, int top, int page = 0) {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const int pageX = left + x, pageY = top + y;
                const bool inside = pageX < kWidth && pageY < kHeight;
                ASSERT_EQ(picture.at(x, y), inside ? pagePattern(pageX, pageY, page) : 0u)
                    << "picture (" << x << ", " << y << ")";
            }
    }

    TempDirectory files;
};

TEST_F(WriteImageFile, RegionsAreClampedAndCapturedFromTheirLeftTopCorner) {
    struct Case {
        const char* what;
        int left, top, right, bottom;
        int width, height, fromX, fromY;
    };
    const Case cases[] = {
        {"corners in reverse order", 100, 100, 50, 50, 51, 51, 100, 100},
        {"one pixel", 10, 20, 10, 20, 1, 1, 10, 20},
        {"negative values become 0", -10, -10, 9, 9, 10, 10, 0, 0},
        {"the lowest values", INT_MIN, INT_MIN, 3, 3, 4, 4, 0, 0},
        {"left beyond the width starts on the last column", 5000, 0, 5000, 0, 2, 1, 319, 0},
        {"top beyond the height starts below the page", 0, 5000, 0, 5000, 1, 1, 0, 240},
        {"the whole window and one column and row past it", 0, 0, INT_MAX, INT_MAX, 321, 241, 0, 0},
    };
    // The rectangle is in window pixels whatever the viewport: none, or one that clips and moves
    // the origin.
    const viewporttype viewports[] = {{0, 0, kWidth, kHeight, 0}, {40, 30, 200, 150, 1}};
    for (const viewporttype& view : viewports) {
        setviewport(view.left, view.top, view.right, view.bottom, view.clip);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (view.left ? ", in a viewport" : ""));
            const std::string path = files / "region.bmp";
            writeimagefile(path.c_str(), c.left, c.top, c.right, c.bottom);
            const Picture picture = loadBitmapFile(path);
            ASSERT_EQ(picture.width, c.width);
            ASSERT_EQ(picture.height, c.height);
            expectCapture(picture, c.fromX, c.fromY);
        }
    }
}

TEST_F(WriteImageFile, TheDefaultsSaveTheWholeVisiblePageAs24Bits) {
    const std::string path = files / "whole.bmp";
    writeimagefile(path.c_str());
    const std::vector<char> file = readBytes(path);
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file[14 + 14], 24);  // biBitCount
    const Picture picture = loadBitmapFile(path);
    ASSERT_EQ(picture.width, kWidth + 1);
    ASSERT_EQ(picture.height, kHeight + 1);
    expectCapture(picture, 0, 0);
}

TEST_F(WriteImageFile, ActiveChoosesThePageBeingDrawnOverTheOneShown) {
    paintPage(1);
    setactivepage(1);
    setvisualpage(0);
    const std::string active = files / "active.bmp", visible = files / "visible.bmp";
    writeimagefile(active.c_str(), 0, 0, 15, 15, true);
    writeimagefile(visible.c_str(), 0, 0, 15, 15, false);
    expectCapture(loadBitmapFile(active), 0, 0, 1);
    expectCapture(loadBitmapFile(visible), 0, 0, 0);
}

TEST_F(WriteImageFile, AGivenWindowIsCapturedWhateverWindowIsCurrent) {
    HWND first = window().window;
    const int second = initwindow(50, 40, "second");
    ASSERT_GE(second, 0);
    setcurrentwindow(second);
    const std::string path = files / "first.bmp";
    writeimagefile(path.c_str(), 0, 0, INT_MAX, INT_MAX, false, first);
    const Picture picture = loadBitmapFile(path);
    EXPECT_EQ(picture.width, kWidth + 1);
    EXPECT_EQ(picture.height, kHeight + 1);
}

// The disk fills up mid-write (a file-size limit stands in for it): the file that was there
// stays as it was, no partial file is left beside it, and graphresult reports the failure.
TEST_F(WriteImageFile, ASaveCutShortByAFullDiskLeavesTheOldFileAndReportsIt) {
    const std::string kept = files / "kept.bmp";
    writeimagefile(kept.c_str(), 0, 0, 9, 9);
    const std::vector<char> old = readBytes(kept);
    ASSERT_EQ(graphresult(), grOk);

    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit full{4096, limit.rlim_max};
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &full);
    writeimagefile(kept.c_str());  // the whole page: about 230 kB
    const int replacing = graphresult();
    writeimagefile((files / "new.bmp").c_str());
    const int creating = graphresult();
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(replacing, grIOerror);
    EXPECT_EQ(creating, grIOerror);
    EXPECT_EQ(readBytes(kept), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()), {}), 1);
    writeimagefile(kept.c_str());
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(loadBitmapFile(kept).width, kWidth + 1);
}

TEST_F(WriteImageFile, CapturingLeavesThePageAndTheScreenAlone) {
    writeimagefile((files / "page.bmp").c_str());
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 7) ASSERT_EQ(at(x, y), pagePattern(x, y)) << x << "," << y;
    EXPECT_TRUE(takeRepaints().empty());
}

// Names chosen in the Save dialog get ".BMP" unless they end in a dot and three characters.
TEST_F(WriteImageFile, NamesChosenInTheDialogGetTheBitmapExtension) {
    const std::string longName(240, 'n');
    struct Case {
        std::string typed;
        std::string saved;
    };
    const Case cases[] = {
        {"picture", "picture.BMP"},
        {"picture.bmp", "picture.bmp"},
        {"picture.gif", "picture.gif"},  // still a bitmap file inside
        {"picture.jpeg", "picture.jpeg.BMP"},
        {"x.y", "x.y.BMP"},
        {"archive.tar.xz", "archive.tar.xz.BMP"},
        // The name buffer has room for any path, so long names follow the same rule.
        {longName, longName + ".BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 20));
        platform::dialogs::scriptAnswer(files / c.typed);
        writeimagefile(nullptr, 0, 0, 9, 9);
        const Picture picture = loadBitmapFile(files / c.saved);
        EXPECT_EQ(picture.width, 10);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()), {}), 1);
        std::filesystem::remove(files / c.saved);
    }
}

TEST_F(WriteImageFile, ACancelledDialogWritesNothing) {
    platform::dialogs::scriptAnswer(std::nullopt);
    writeimagefile(nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(files.path()));
}

// The window menu's "Save image as..." saves this window's visible page, whatever is active,
// one column and one row larger than the page.
TEST_F(WriteImageFile, TheMenuCommandSavesTheVisiblePage) {
    setviewport(40, 30, 200, 150, 1);  // plays no part
    paintPage(1);
    setactivepage(1);
    setvisualpage(0);
    platform::dialogs::scriptAnswer(files / "menu");
    platform::SendMessageA(window().window, platform::WM_SYSCOMMAND, 4, 0);
    const Picture picture = loadBitmapFile(files / "menu.BMP");
    ASSERT_EQ(picture.width, kWidth + 1);
    ASSERT_EQ(picture.height, kHeight + 1);
    expectCapture(picture, 0, 0, 0);
}

}  // namespace
