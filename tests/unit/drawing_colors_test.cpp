// Colour values: the palette and packed RGB encoding, the resolution rule, the drawing and
// background colours of the four pages, and pixels read back as colour values.
#include "drawing_fixture.h"

namespace drawing_test {
namespace {

using DrawingColors = DrawingTest;

TEST_F(DrawingColors, ColorPacksRgbAndPrefersPaletteNumbers) {
    struct Case {
        int red, green, blue, expected;
    } cases[] = {
        {255, 255, 255, WHITE}, {0, 0, 0, BLACK},           {128, 0, 0, RED},
        {255, 255, 0, YELLOW},  {128, 128, 255, LIGHTBLUE}, {255, 0, 0, 0x030000FF},
        {5, 0, 0, 0x03000005},  {257, 0, 0, 0x03000001},    {1, 2, 3, 0x03030201},
        {-1, 0, 0, 0x030000FF},  // only the low 8 bits count
    };
    for (const Case& c : cases)
        EXPECT_EQ(COLOR(c.red, c.green, c.blue), c.expected)
            << c.red << ", " << c.green << ", " << c.blue;
}

TEST_F(DrawingColors, ConvertToRgbResolvesPaletteNumbersAndDropsTheHighByte) {
    struct Case {
        int value;
        unsigned expected;
    } cases[] = {
        {BLACK, 0x000000u}, {RED, 0x000080u},        {YELLOW, 0x00FFFFu},
        {WHITE, 0xFFFFFFu}, {0x030000FF, 0x0000FFu}, {16, 0x000010u},
        {-1, 0xFFFFFFu},    {INT_MIN, 0x000000u},    {0x7F123456, 0x123456u},
    };
    for (const Case& c : cases) EXPECT_EQ(converttorgb(c.value), c.expected) << c.value;
    EXPECT_EQ(getmaxcolor(), 15);
}

TEST_F(DrawingColors, SettersKeepTheValueAndGiveEveryPageTheResolvedColour) {
    setcolor(COLOR(255, 0, 0));
    EXPECT_EQ(getcolor(), 0x030000FF);
    setbkcolor(0x7F00FF00);  // stray high bits are kept in the record, dropped in the pages
    EXPECT_EQ(getbkcolor(), 0x7F00FF00);
    for (int page = 0; page < 4; ++page) {
        EXPECT_EQ(drawingContext(page).textColor, 0x0000FFu) << page;
        EXPECT_EQ(pageContext(page).bkColor, 0x00FF00u) << page;
        EXPECT_EQ(drawingContext(page).pen->color, 0x0000FFu) << page;
    }
    setcolor(RED);
    EXPECT_EQ(getcolor(), RED);
    for (int page = 0; page < 4; ++page) EXPECT_EQ(drawingContext(page).pen->color, 0x000080u);
}

TEST_F(DrawingColors, GetpixelAnswersPaletteNumbersMarkedRgbOrMinusOne) {
    putpixel(3, 4, YELLOW);
    putpixel(5, 4, COLOR(255, 0, 0));
    putpixel(6, 4, 0x7F000080);  // RED's RGB with other high bits reads back as RED
    EXPECT_EQ(getpixel(3, 4), YELLOW);
    EXPECT_EQ(getpixel(5, 4), 0x030000FF);
    EXPECT_EQ(getpixel(6, 4), RED);
    EXPECT_EQ(getpixel(7, 4), BLACK);
    EXPECT_EQ(getpixel(-1, 0), -1);
    EXPECT_EQ(getpixel(kWidth, 0), -1);
    setviewport(10, 10, 20, 20, 1);
    EXPECT_EQ(getpixel(0, 0), BLACK);
    EXPECT_EQ(getpixel(10, 10), -1);  // inside the page, outside the clip region
}

TEST_F(DrawingColors, GetpixelReadsTheActivePageNotTheVisibleOne) {
    setactivepage(2);
    putpixel(1, 1, GREEN);
    EXPECT_EQ(getpixel(1, 1), GREEN);
    setactivepage(0);
    EXPECT_EQ(getpixel(1, 1), BLACK);
}

TEST_F(DrawingColors, GetdisplaycolorProbesTheViewportOriginAndPutsItBack) {
    setviewport(30, 40, 100, 100, 0);
    putpixel(0, 0, CYAN);
    EXPECT_EQ(getdisplaycolor(YELLOW), YELLOW);
    EXPECT_EQ(getdisplaycolor(COLOR(1, 2, 3)), 0x03030201);
    EXPECT_EQ(getpixel(0, 0), CYAN);
    EXPECT_EQ(at(30, 40), 0x008080u);
}

}  // namespace
}  // namespace drawing_test
