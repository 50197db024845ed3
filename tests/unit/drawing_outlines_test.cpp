// Outline primitives: the pixels each draws with a one-pixel pen, the rectangle each repaints,
// the current position they keep or move, and the radial points of arcs.
#include <deque>
#include <functional>
#include <set>
#include <utility>

#include "drawing_fixture.h"
#include "drawstate.h"

namespace drawing_test {
namespace {

using DrawingOutlines = DrawingTest;

// The default drawing colour as at() and pagePixel() read it back, in 0x00RRGGBB form.
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The inked pixels of a square area of the active page.
std::set<std::pair<int, int>> inkedIn(int x0, int y0, int x1, int y1) {
    // The set orders pairs by x first and then y, so its first element is the leftmost inked
    // pixel, the topmost of that column; the circle test relies on this.
    std::set<std::pair<int, int>> inked;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (pagePixel(getactivepage(), x, y)) inked.insert({x, y});
    return inked;
}

// Whether the black pixels reachable from (x, y) by steps up, down, left and right stay inside
// the area x0..x1, y0..y1 without reaching its edge.
bool enclosed(int x, int y, int x0, int y0, int x1, int y1) {
    // A breadth-first flood over black pixels. The start point is queued without checking its
    // colour, and seen keeps each pixel from being queued twice.
    std::set<std::pair<int, int>> seen{{x, y}};
    std::deque<std::pair<int, int>> todo{{x, y}};
    while (!todo.empty()) {
        const auto [px, py] = todo.front();
        todo.pop_front();
        // A pixel that lies on the area's border, not only one beyond it, counts as escaping. For
        // x0 = 70 and x1 = 130, reaching x = 70 already returns false.
        if (px <= x0 || px >= x1 || py <= y0 || py >= y1) return false;
        for (auto [nx, ny] : {std::pair{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}})
            if (pagePixel(getactivepage(), nx, ny) == 0 && seen.insert({nx, ny}).second)
                todo.push_back({nx, ny});
    }
    return true;
}

TEST_F(DrawingOutlines, ALineReachesBothEndsAndKeepsThePosition) {
    moveto(3, 4);
    line(10, 20, 5, 8);
    // The repaint is the line's box with its corners sorted and the right and bottom edges one
    // past the last pixel. From (10, 20) to (5, 8): left min(10, 5) = 5, top 8, right 10 + 1 = 11,
    // bottom 20 + 1 = 21.
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"(5, 8, 11, 21)"});
    EXPECT_EQ(at(10, 20), kWhite);
    EXPECT_EQ(at(5, 8), kWhite);
    // line() draws from its own arguments and leaves the position set by moveto untouched.
    EXPECT_EQ(getx(), 3);
    EXPECT_EQ(gety(), 4);

    line(20, 30, 40, 30);
    // Both end columns, 20 and 40, are inked, giving 21 pixels. Columns 19 and 41 on either side
    // stay black.
    EXPECT_EQ(picture(19, 30, 41, 30), std::vector<std::string>{".#####################."});
}

TEST_F(DrawingOutlines, LinetoAndLinerelMoveThePosition) {
    moveto(10, 10);
    lineto(50, 60);
    EXPECT_EQ(getx(), 50);
    EXPECT_EQ(gety(), 60);
    linerel(-5, 0);
    EXPECT_EQ(getx(), 45);
    EXPECT_EQ(gety(), 60);
    // linerel starts from (50, 60), where lineto left the position, and ends at (45, 60). Its box
    // is therefore (45, 60) to (50 + 1, 60 + 1).
    EXPECT_EQ(takeRepaints(), (std::vector<std::string>{"(10, 10, 51, 61)", "(45, 60, 51, 61)"}));
    EXPECT_EQ(at(10, 10), kWhite);
    EXPECT_EQ(at(30, 35), kWhite);
    EXPECT_EQ(at(46, 60), kWhite);
}

TEST_F(DrawingOutlines, RectangleDrawsFourSidesAndRepaintsCornersAsPassed) {
    rectangle(20, 30, 60, 50);
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"(20, 30, 61, 51)"});
    int inked = 0;
    for (int y = 25; y <= 55; ++y) {
        for (int x = 15; x <= 65; ++x) {
            const bool side = (x == 20 || x == 60) && y >= 30 && y <= 50;
            const bool top = (y == 30 || y == 50) && x >= 20 && x <= 60;
            EXPECT_EQ(at(x, y), side || top ? kWhite : 0u) << x << ", " << y;
            inked += at(x, y) != 0;
        }
    }
    // The top and bottom rows hold 41 pixels each, x 20..60. Each side adds only its 19 inner
    // pixels, y 31..49, because the corners were already counted in the rows.
    EXPECT_EQ(inked, 2 * 41 + 2 * 19);

    rectangle(100, 100, 50, 50);  // reversed corners: drawn and repainted all the same
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"(50, 50, 101, 101)"});
    EXPECT_EQ(at(50, 50), kWhite);
    EXPECT_EQ(at(100, 100), kWhite);
}

// Corners in any order and radii of either sign: the screen shows every pixel a call drew.
TEST_F(DrawingOutlines, WhatACallDrawsReachesTheScreenWhateverTheOrderOfItsCorners) {
    // Four vertices given as x, y pairs, in no left-to-right or top-to-bottom order. The last pair
    // repeats the first.
    const int crossing[] = {300, 200, 100, 50, 20, 220, 300, 200};
    const struct Case {
        const char* name;
        std::function<void()> draw;
    } cases[] = {
        {"rectangle right to left, bottom to top", [] { rectangle(300, 200, 100, 50); }},
        {"rectangle right to left", [] { rectangle(300, 50, 100, 200); }},
        {"rectangle bottom to top", [] { rectangle(100, 200, 300, 50); }},
        {"rectangle, wide pen",
         [] {
             setlinestyle(SOLID_LINE, 0, 5);
             rectangle(300, 200, 100, 50);
         }},
        {"rectangle in a viewport",
         [] {
             setviewport(40, 30, 310, 230, 1);
             rectangle(200, 150, 20, 10);
         }},
        {"bar3d right to left, bottom to top", [] { bar3d(250, 200, 100, 80, 20, 1); }},
        {"bar3d negative depth", [] { bar3d(100, 80, 250, 200, -20, 1); }},
        {"bar3d both", [] { bar3d(250, 200, 100, 80, -30, 1); }},
        {"circle", [] { circle(160, 120, -60); }},
        {"arc", [] { arc(160, 120, 0, 270, -60); }},
        {"ellipse", [] { ellipse(160, 120, 0, 360, -90, -40); }},
        {"ellipse, one radius negative", [] { ellipse(160, 120, 45, 300, 90, -40); }},
        {"fillellipse", [] { fillellipse(160, 120, -90, -40); }},
        {"pieslice", [] { pieslice(160, 120, 30, 300, -60); }},
        {"sector", [] { sector(160, 120, 30, 300, -90, 40); }},
        {"drawpoly", [&] { drawpoly(4, crossing); }},
        {"fillpoly", [&] { fillpoly(4, crossing); }},
        {"line", [] { line(300, 200, 100, 50); }},
        {"putimage of a getimage taken right to left",
         [] {
             bar(10, 10, 60, 40);
             std::vector<unsigned char> image(imagesize(60, 40, 10, 10));
             getimage(60, 40, 10, 10, image.data());
             putimage(200, 150, image.data(), COPY_PUT);
         }},
        {"text", [] { outtextxy(300, 200, "Korvex"); }},
    };
    // A pixel in the corner, which no case draws on, repainted on its own: once the screen
    // shows it, every repaint asked for before it has been made.
    auto markAndWait = [](int colour) {
        // Resetting first keeps a case's viewport, pen or write mode from moving or altering the
        // marker pixel.
        graphdefaults();
        putpixel(kWidth - 1, kHeight - 1, colour);
        // These are the values the screen is expected to show for the YELLOW and LIGHTGREEN
        // palette entries.
        const std::uint32_t shown = colour == YELLOW ? 0xFFFF00 : 0x80FF80;
        return eventually([&] { return screenPixel(kWidth - 1, kHeight - 1) == shown; });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphdefaults();
        cleardevice();
        // The yellow mark proves that the cleared page has reached the screen before the case
        // draws, so unshownPixels starts from zero.
        ASSERT_TRUE(markAndWait(YELLOW));
        ASSERT_EQ(unshownPixels(), 0);
        c.draw();
        // The marker pixel is itself inked, so more than one inked pixel means the case drew
        // something of its own.
        EXPECT_GT(inkedPixels(), 1);
        // The marker changes colour, so the wait cannot be satisfied by the yellow mark that is
        // already on screen.
        ASSERT_TRUE(markAndWait(LIGHTGREEN));
        EXPECT_EQ(unshownPixels(), 0);
    }
}

TEST_F(DrawingOutlines, DrawpolyIsOpenKeepsThePositionAndRepaintsTheWholeWindow) {
    moveto(7, 8);
    const int points[] = {10, 10, 50, 10, 50, 40};
    drawpoly(3, points);
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"});
    EXPECT_EQ(at(30, 10), kWhite);
    EXPECT_EQ(at(50, 25), kWhite);
    EXPECT_EQ(at(30, 25), 0u);  // not closed back to the first point
    EXPECT_EQ(getx(), 7);
    EXPECT_EQ(gety(), 8);
    const int before = inkedPixels();
    // A single point is too few for a polyline.
    drawpoly(1, points);  // fewer than two points draw nothing and still repaint
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"});
    EXPECT_EQ(inkedPixels(), before);
}

TEST_F(DrawingOutlines, ACircleIsClosedAndSymmetricInItsBox) {
    circle(100, 100, 20);
    // The box is centre ± radius, with right and bottom one past: 100 − 20 = 80 and 100 + 20 + 1 =
    // 121.
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"(80, 80, 121, 121)"});
    const auto inked = inkedIn(70, 70, 130, 130);
    ASSERT_FALSE(inked.empty());
    const int left = inked.begin()->first;
    int right = left, top = 1000, bottom = -1000;
    for (const auto& [x, y] : inked) {
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    EXPECT_EQ(left, 80);
    EXPECT_EQ(top, 80);
    EXPECT_GE(right, 119);
    // A square bounding box, equal in width and height.
    EXPECT_EQ(right - left, bottom - top);
    for (const auto& [x, y] : inked) {
        // These checks mirror each pixel left to right and top to bottom. The third swaps the
        // pixel's x and y offsets from the box's top-left corner, a reflection about its diagonal.
        EXPECT_TRUE(inked.count({left + right - x, y})) << x << ", " << y;
        EXPECT_TRUE(inked.count({x, top + bottom - y})) << x << ", " << y;
        EXPECT_TRUE(inked.count({y - top + left, x - left + top})) << x << ", " << y;
    }
    // The circle's outline must leave no gap through which the black centre connects, by steps up,
    // down, left and right, to the border of the search area.
    EXPECT_TRUE(enclosed(100, 100, 70, 70, 130, 130));
}

TEST_F(DrawingOutlines, AnArcRunsCounterClockwiseAndRecordsItsEnds) {
    arc(100, 100, 0, 90, 10);
    // The repaint covers the whole circle's box even though only a quarter is drawn.
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"(90, 90, 111, 111)"});
    const auto inked = inkedIn(85, 85, 115, 115);
    EXPECT_GE(inked.size(), 10u);
    for (const auto& [x, y] : inked) {
        // Angles run counter-clockwise from the positive x axis while screen y grows downward. A
        // 0° to 90° arc therefore lies right of the centre and above it.
        EXPECT_GE(x, 100) << y;
        EXPECT_LE(y, 100) << x;
    }
    arccoordstype coords{};
    getarccoords(&coords);
    EXPECT_EQ(coords.x, 100);
    EXPECT_EQ(coords.y, 100);
    EXPECT_EQ(coords.xstart, 110);
    EXPECT_EQ(coords.ystart, 100);
    EXPECT_EQ(coords.xend, 100);
    // The 90° end sits at y = 100 − 10 = 90, above the centre.
    EXPECT_EQ(coords.yend, 90);

    cleardevice();
    arc(100, 100, 90, 0, 10);  // three quarters, through the left and the bottom
    int upperRight = 0, others = 0;
    for (const auto& [x, y] : inkedIn(85, 85, 115, 115))
        (x > 101 && y < 99 ? upperRight : others)++;
    EXPECT_EQ(upperRight, 0);
    EXPECT_GE(others, 30);
}

TEST_F(DrawingOutlines, EqualAnglesDrawTheWholeCircle) {
    arc(100, 100, 45, 45, 10);
    const auto partial = inkedIn(85, 85, 115, 115);
    cleardevice();
    circle(100, 100, 10);
    // The pixels from equal start and end angles must match circle()'s pixels exactly.
    EXPECT_EQ(partial, inkedIn(85, 85, 115, 115));
    arccoordstype coords{};
    getarccoords(&coords);
    EXPECT_EQ(coords.xstart, coords.xend);
    EXPECT_EQ(coords.ystart, coords.yend);
}

TEST_F(DrawingOutlines, EllipseAndCircleLeaveTheLastArcsCoordinates) {
    arc(40, 40, 0, 180, 5);
    ellipse(100, 100, 0, 270, 30, 10);
    // The ellipse's box uses separate radii: 100 ± 30 and 100 ± 10, plus one on the right and
    // bottom, giving (70, 90, 131, 111).
    EXPECT_EQ(takeRepaints().back(), "(70, 90, 131, 111)");
    circle(60, 60, 10);
    arccoordstype coords{};
    getarccoords(&coords);
    // The coordinates still describe arc(40, 40, 0, 180, 5): its start is 40 + 5 = 45 and its end
    // 40 − 5 = 35. Neither the ellipse nor the circle replaced them.
    EXPECT_EQ(coords.x, 40);
    EXPECT_EQ(coords.xstart, 45);
    EXPECT_EQ(coords.xend, 35);
}

TEST(DrawingGeometry, ArcEndPointsTruncateTowardZero) {
    const struct Case {
        int angle, x, y;
    } cases[] = {
        {0, 110, 100},   {45, 107, 93},   {90, 100, 90},   {135, 93, 93},  {180, 90, 100},
        {270, 100, 110}, {-90, 100, 110}, {360, 110, 100}, {225, 93, 107}, {720, 110, 100},
    };
    for (const Case& c : cases) {
        int xs, ys, xe, ye;
        ArcEndPoints(100, 100, 10, 10, c.angle, 0, xs, ys, xe, ye);
        EXPECT_EQ(xs, c.x) << c.angle;
        EXPECT_EQ(ys, c.y) << c.angle;
    }
    int xs, ys, xe, ye;
    ArcEndPoints(0, 0, 40, 20, 30, 150, xs, ys, xe, ye);  // each axis has its own radius
    EXPECT_EQ(xs, 34);
    EXPECT_EQ(ys, -9);
    // The horizontal offset is 40 × cos 30° ≈ 34.6, truncated to 34. The ends come out as mirror
    // images, (34, −9) and (−34, −9).
    EXPECT_EQ(xe, -34);
    EXPECT_EQ(ye, -9);
    // At the ends of the range the points stay on their side instead of wrapping round.
    ArcEndPoints(INT_MAX, INT_MIN, INT_MAX, INT_MAX, 0, 90, xs, ys, xe, ye);
    EXPECT_EQ(xs, INT_MAX);
    EXPECT_EQ(ye, INT_MIN);
}

TEST(DrawingGeometry, CenterToBoxClampsAtTheEndsOfTheRange) {
    int left, top, right, bottom;
    CenterToBox(100, 50, 20, 10, left, top, right, bottom);
    EXPECT_EQ(left, 80);
    EXPECT_EQ(top, 40);
    EXPECT_EQ(right, 120);
    EXPECT_EQ(bottom, 60);
    // The sums and differences saturate instead of overflowing. INT_MAX − INT_MAX gives 0, INT_MIN
    // − 5 stays at INT_MIN, INT_MAX + INT_MAX stays at INT_MAX, and INT_MIN + 5 fits, so it is
    // kept.
    CenterToBox(INT_MAX, INT_MIN, INT_MAX, 5, left, top, right, bottom);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, INT_MIN);
    EXPECT_EQ(right, INT_MAX);
    EXPECT_EQ(bottom, INT_MIN + 5);
}

}  // namespace
}  // namespace drawing_test
