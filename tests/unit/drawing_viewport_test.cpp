// The viewport (origin and clipping on all four pages), the current position of each page, the
// drawing area's size, the last arc's coordinates and delay.
#include <chrono>

#include "drawing_fixture.h"

namespace drawing_test {
namespace {

using DrawingViewport = DrawingTest;

// The viewport's right and bottom edges are exclusive. With left 100 and right 300, viewport x 0
// maps to window x 100 and viewport x 199 to window 299, the last pixel drawn.
TEST_F(DrawingViewport, AClippingViewportMovesTheOriginAndBoundsDrawing) {
    setviewport(100, 50, 300, 200, 1);
    viewporttype view{};
    getviewsettings(&view);
    EXPECT_EQ(view.left, 100);
    EXPECT_EQ(view.top, 50);
    EXPECT_EQ(view.right, 300);
    EXPECT_EQ(view.bottom, 200);
    EXPECT_EQ(view.clip, 1);

    // Of these six pixels only (0, 0) and (199, 149) land inside. Each of the others steps one
    // pixel past an edge, on one axis or both, so inkedPixels must count exactly 2.
    putpixel(0, 0, RED);
    putpixel(199, 149, RED);  // window pixel (299, 199): the last one inside
    putpixel(200, 150, RED);  // window pixel (300, 200): outside
    putpixel(-1, -1, RED);
    putpixel(199, 150, RED);
    putpixel(200, 149, RED);
    EXPECT_EQ(at(100, 50), 0x800000u);
    EXPECT_EQ(at(299, 199), 0x800000u);
    EXPECT_EQ(at(300, 200), 0u);
    EXPECT_EQ(at(99, 49), 0u);
    EXPECT_EQ(at(299, 200), 0u);
    EXPECT_EQ(at(300, 199), 0u);
    EXPECT_EQ(inkedPixels(), 2);
}

// Every page first gets the position (7, 9). The checks below then show that setviewport resets
// each page to the corner, not just the active page.
TEST_F(DrawingViewport, EveryPageGetsTheOriginClipAndAPositionAtTheCorner) {
    for (int page = 0; page < 4; ++page) {
        setactivepage(page);
        moveto(7, 9);
    }
    setviewport(100, 50, 300, 200, 1);
    for (int page = 0; page < 4; ++page) {
        setactivepage(page);
        EXPECT_EQ(getx(), 0) << page;
        EXPECT_EQ(gety(), 0) << page;
        EXPECT_TRUE(pageContext(page).hasClip) << page;
        EXPECT_EQ(pageContext(page).viewportOrg.x, 100) << page;
        EXPECT_EQ(pageContext(page).viewportOrg.y, 50) << page;
    }
    // A second call with clipping off clears the clip on all four pages as well.
    setviewport(100, 50, 300, 200, 0);
    for (int page = 0; page < 4; ++page) EXPECT_FALSE(pageContext(page).hasClip) << page;
}

TEST_F(DrawingViewport, WithoutClippingTheOriginMovesAndNothingIsCut) {
    setviewport(100, 50, 300, 200, 0);
    // With origin (100, 50), viewport point (-100, -50) is window (0, 0), and (kWidth - 101,
    // kHeight - 51) is the window's last pixel. Both lie outside the viewport rectangle, yet both
    // are drawn.
    putpixel(-100, -50, WHITE);
    putpixel(kWidth - 101, kHeight - 51, WHITE);  // beyond the viewport's right and bottom
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);
    EXPECT_EQ(at(kWidth - 1, kHeight - 1), 0xFFFFFFu);
}

TEST_F(DrawingViewport, PrimitivesRepaintWhereTheViewportPutsThem) {
    setviewport(200, 100, 300, 200, 1);
    // Drains the repaints already queued, so only the line's repaint appears below.
    takeRepaints();
    line(0, 0, 10, 0);
    // The line covers viewport x 0 to 10 inclusive, which is 11 pixels. Its repaint rectangle
    // therefore runs in window coordinates from 200 to 211, with exclusive right and bottom.
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"(200, 100, 211, 101)"});
    EXPECT_EQ(at(200, 100), 0xFFFFFFu);
    EXPECT_EQ(at(210, 100), 0xFFFFFFu);
    EXPECT_EQ(at(199, 100), 0u);
    EXPECT_EQ(at(211, 100), 0u);
}

TEST_F(DrawingViewport, PositionsMoveRelativelyAndBelongToTheirPage) {
    moveto(10, 10);
    moverel(5, -3);
    EXPECT_EQ(getx(), 15);
    EXPECT_EQ(gety(), 7);
    setactivepage(1);
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    moveto(INT_MAX, INT_MIN);
    moverel(10, -10);  // stays at the end of the range rather than wrapping round
    EXPECT_EQ(getx(), INT_MAX);
    EXPECT_EQ(gety(), INT_MIN);
    setactivepage(0);
    EXPECT_EQ(getx(), 15);
}

TEST_F(DrawingViewport, TheDrawingAreaIsTheWindowWhateverTheViewport) {
    setviewport(10, 10, 50, 50, 1);
    EXPECT_EQ(getmaxx(), kWidth - 1);
    EXPECT_EQ(getmaxy(), kHeight - 1);
}

TEST_F(DrawingViewport, ArcCoordinatesStartAtZero) {
    // Starts from nonzero values, so each zero below proves getarccoords wrote that field.
    arccoordstype coords{1, 2, 3, 4, 5, 6};
    getarccoords(&coords);
    EXPECT_EQ(coords.x, 0);
    EXPECT_EQ(coords.y, 0);
    EXPECT_EQ(coords.xstart, 0);
    EXPECT_EQ(coords.ystart, 0);
    EXPECT_EQ(coords.xend, 0);
    EXPECT_EQ(coords.yend, 0);
}

TEST(DrawingDelay, SleepsTheGivenTimeAndTakesNegativeAsNone) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    delay(30);
    // Only a lower bound is checked, since a sleep may overrun.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
    start = Clock::now();
    delay(-1);
    // The 500 ms bound leaves room for a slow machine but still fails if -1 were taken as a long
    // wait.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
}

}  // namespace
}  // namespace drawing_test
