// Filled shapes, pixels and clearing: the pixels each paints, the rectangle each repaints, the
// fill colour lent to the text colour only for the fill, and where clearing leaves the position.
#include <functional>

#include "drawing_fixture.h"

namespace drawing_test {
namespace {

using DrawingFilled = DrawingTest;

constexpr std::uint32_t kRed = 0x800000;  // RED as a page pixel
constexpr std::uint32_t kWhite = 0xFFFFFF;

TEST_F(DrawingFilled, BarPaintsRightAndBottomExclusiveAndRepaintsInclusive) {
    setfillstyle(SOLID_FILL, RED);
    bar(10, 10, 20, 20);
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"(10, 10, 21, 21)"});
    int painted = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            EXPECT_EQ(at(x, y), inside ? kRed : 0u) << x << ", " << y;
            painted += at(x, y) != 0;
        }
    }
    EXPECT_EQ(painted, 100);
    cleardevice();
    bar(20, 20, 10, 10);  // corners the other way round paint nothing
    EXPECT_EQ(inkedPixels(), 0);
}

TEST_F(DrawingFilled, Bar3dDrawsTheFaceThenTheSideAndTopInThePen) {
    setcolor(YELLOW);
    setfillstyle(SOLID_FILL, RED);
    bar3d(10, 50, 40, 100, 10, 1);
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"(10, 45, 51, 101)"});
    EXPECT_EQ(at(25, 75), kRed);       // the front face, filled
    EXPECT_EQ(at(10, 75), 0xFFFF00u);  // and outlined
    EXPECT_EQ(at(50, 70), 0xFFFF00u);  // the side's back edge, x = 50 from y 95 up to 45
    EXPECT_EQ(at(50, 45), 0xFFFF00u);
    EXPECT_EQ(at(35, 45), 0xFFFF00u);  // the top's back edge, y = 45 from x 50 to 20
    EXPECT_EQ(at(45, 75), 0u);         // side and top are not filled
    EXPECT_EQ(at(51, 70), 0u);
}

TEST_F(DrawingFilled, Bar3dWithoutDepthDrawsTheTopOnlyWhenAskedTo) {
    setfillstyle(SOLID_FILL, BLACK);
    bar3d(10, 10, 30, 30, 0, 0);
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"(10, 10, 31, 31)"});
    std::vector<std::string> plain = picture(0, 0, 40, 40);
    EXPECT_EQ(plain[10], "..........####################...........");  // the face alone
    cleardevice();
    bar3d(10, 10, 30, 30, 0, 1);
    // The top face is a line from (30, 10) back over the top edge; nothing else changes.
    plain[10][30] = '#';
    EXPECT_EQ(picture(0, 0, 40, 40), plain);
}

TEST_F(DrawingFilled, PiesliceFillsItsQuarterAndLeavesTheArcCoordinates) {
    arc(50, 50, 0, 90, 5);
    setfillstyle(SOLID_FILL, RED);
    takeRepaints();
    pieslice(100, 100, 0, 90, 10);
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"(90, 90, 111, 111)"});
    EXPECT_EQ(at(104, 96), kRed);
    EXPECT_EQ(at(96, 96), 0u);
    EXPECT_EQ(at(104, 104), 0u);
    EXPECT_EQ(at(96, 104), 0u);
    arccoordstype coords{};
    getarccoords(&coords);
    EXPECT_EQ(coords.x, 50);
    EXPECT_EQ(coords.xstart, 55);
}

TEST_F(DrawingFilled, FillellipseAndSectorFillInsideTheirOutline) {
    setfillstyle(SOLID_FILL, RED);
    fillellipse(100, 60, 30, 15);
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"(70, 45, 131, 76)"});
    EXPECT_EQ(at(100, 60), kRed);
    EXPECT_EQ(at(125, 60), kRed);
    EXPECT_EQ(at(100, 46), kRed);
    EXPECT_EQ(at(72, 47), 0u);  // the box's corner is outside the ellipse
    sector(200, 100, 180, 270, 40, 20);
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"(160, 80, 241, 121)"});
    EXPECT_EQ(at(185, 105), kRed);  // lower left
    EXPECT_EQ(at(215, 105), 0u);
    EXPECT_EQ(at(185, 95), 0u);
}

TEST_F(DrawingFilled, FillpolyFillsAndRepaintsTheWholeWindow) {
    setfillstyle(SOLID_FILL, RED);
    const int triangle[] = {10, 10, 60, 10, 10, 60};
    fillpoly(3, triangle);
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"});
    EXPECT_EQ(at(20, 20), kRed);
    EXPECT_EQ(at(10, 10), kWhite);  // outlined in the drawing colour
    EXPECT_EQ(at(50, 50), 0u);
    const int before = inkedPixels();
    fillpoly(-3, nullptr);  // refused: nothing read, drawn or repainted
    EXPECT_TRUE(takeRepaints().empty());
    EXPECT_EQ(inkedPixels(), before);
}

TEST_F(DrawingFilled, FloodfillStopsAtItsBorderColour) {
    setcolor(GREEN);
    line(40, 0, 40, 100);  // another colour is no border: the fill crosses it
    setcolor(YELLOW);
    rectangle(20, 20, 60, 50);
    setfillstyle(SOLID_FILL, RED);
    takeRepaints();
    floodfill(25, 25, YELLOW);
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"});
    EXPECT_EQ(at(25, 25), kRed);
    EXPECT_EQ(at(59, 49), kRed);
    EXPECT_EQ(at(40, 30), kRed);
    EXPECT_EQ(at(20, 30), 0xFFFF00u);
    EXPECT_EQ(at(19, 30), 0u);
    EXPECT_EQ(at(40, 60), 0x008000u);

    const int before = inkedPixels();
    floodfill(20, 30, YELLOW);  // starting on the border fills nothing, still repaints
    EXPECT_EQ(inkedPixels(), before);
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"});
}

// Every fill ends with the drawing colour as the page's text colour, whatever it was before.
TEST_F(DrawingFilled, TheTextColourIsTheDrawingColourAfterEveryFill) {
    const int points[] = {0, 0, 10, 0, 5, 5};
    const std::function<void()> fills[] = {
        [] { bar(0, 0, 5, 5); },
        [] { bar3d(0, 0, 5, 5, 2, 1); },
        [] { fillellipse(10, 10, 4, 3); },
        [&points] { fillpoly(3, points); },
        [] { pieslice(10, 10, 0, 120, 5); },
        [] { sector(10, 10, 0, 120, 5, 3); },
        [] { floodfill(100, 100, WHITE); },
    };
    setcolor(LIGHTCYAN);
    setfillstyle(SLASH_FILL, RED);
    for (const auto& fill : fills) {
        platform::SetTextColor(window().pageDC[0], 0x123456);
        fill();
        EXPECT_EQ(pageContext(0).textColor, converttorgb(LIGHTCYAN));
    }
}

TEST_F(DrawingFilled, PutpixelRepaintsItsPixel) {
    putpixel(5, 5, RED);
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"(5, 5, 6, 6)"});
    EXPECT_EQ(at(5, 5), kRed);
    EXPECT_EQ(inkedPixels(), 1);
}

TEST_F(DrawingFilled, ClearviewportPaintsTheViewportAndHomesThePosition) {
    setbkcolor(BLUE);
    setviewport(10, 20, 110, 220, 1);
    moveto(30, 30);
    takeRepaints();
    clearviewport();
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"});
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    EXPECT_EQ(at(10, 20), 0x000080u);
    EXPECT_EQ(at(109, 219), 0x000080u);
    EXPECT_EQ(at(110, 219), 0u);
    EXPECT_EQ(at(109, 220), 0u);
    EXPECT_EQ(at(9, 20), 0u);
    EXPECT_EQ(inkedPixels(), 100 * 200);
}

TEST_F(DrawingFilled, CleardevicePaintsThePageAndKeepsTheViewportClip) {
    setbkcolor(BLUE);
    setviewport(10, 20, 110, 220, 1);
    takeRepaints();
    cleardevice();
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"});
    EXPECT_EQ(at(0, 0), 0x000080u);
    EXPECT_EQ(at(kWidth - 1, kHeight - 1), 0x000080u);
    EXPECT_EQ(getx(), -10);
    EXPECT_EQ(gety(), -20);
    putpixel(-10, -20, RED);  // window (0, 0): clipping is on again
    EXPECT_EQ(at(0, 0), 0x000080u);
    viewporttype view{};
    getviewsettings(&view);
    EXPECT_EQ(view.left, 10);
    EXPECT_EQ(view.clip, 1);
}

// A cleared area is exactly the background colour, whatever the write mode and wherever the
// viewport lies; the write mode stays as it was for what is drawn next.
TEST_F(DrawingFilled, ClearingPaintsTheBackgroundWhateverTheWriteModeAndViewport) {
    const struct Case {
        const char* name;
        std::function<void()> clear;
        viewporttype view;
        int left, top, right, bottom;  // the cleared window pixels, right and bottom exclusive
        std::uint32_t background;
    } cases[] = {
        {"cleardevice", cleardevice, {10, 20, 110, 220, 1}, 0, 0, kWidth, kHeight, 0x000080},
        {"cleardevice, viewport above and left of the page",
         cleardevice,
         {-10, -20, 100, 100, 0},
         0,
         0,
         kWidth,
         kHeight,
         0x000080},
        {"clearviewport", clearviewport, {10, 20, 110, 220, 1}, 10, 20, 110, 220, 0x000080},
        {"setgraphmode",
         [] { setgraphmode(VGAHI); },
         {10, 20, 110, 220, 1},
         0,
         0,
         kWidth,
         kHeight,
         0x000000},
    };
    auto pattern = [](int x, int y, int) { return std::uint32_t(x * 0x010203 + y * 0x050001); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphdefaults();
        paintPage(0, pattern);
        setbkcolor(BLUE);
        setviewport(c.view.left, c.view.top, c.view.right, c.view.bottom, c.view.clip);
        setwritemode(XOR_PUT);
        c.clear();
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool cleared = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                wrong += at(x, y) != (cleared ? c.background : pattern(x, y, 0));
            }
        EXPECT_EQ(wrong, 0);
        viewporttype view{};
        getviewsettings(&view);
        line(20, 30, 40, 30);  // still combined with the page
        EXPECT_EQ(at(view.left + 30, view.top + 30), c.background ^ kWhite);
        setwritemode(COPY_PUT);
    }
}

}  // namespace
}  // namespace drawing_test
