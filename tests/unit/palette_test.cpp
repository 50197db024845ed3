// The palette: what getpalette and getdefaultpalette report, how setpalette, setallpalette and
// setrgbpalette change what later drawing with a palette number paints while the pixels already
// drawn stay, the refused numbers, and the colour-value helpers of graphics.h.
#include <gtest/gtest.h>

#include <functional>

#include "drawing_fixture.h"

namespace {

using drawing_test::DrawingTest;

constexpr signed char kDefaultEntries[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                             56, 57, 58, 59, 60, 61, 62, 63};

// The RGB colour (0x00BBGGRR) of a pixel of the active page.
unsigned int rgbAt(int x, int y) {
    return converttorgb(getpixel(x, y));
}

class Palette : public DrawingTest {};

TEST_F(Palette, StartsAsTheDefaultPalette) {
    palettetype palette{};
    getpalette(&palette);
    EXPECT_EQ(palette.size, 16);
    for (int entry = 0; entry < 16; ++entry) {
        EXPECT_EQ(palette.colors[entry], kDefaultEntries[entry]) << entry;
        EXPECT_EQ(getdefaultpalette()->colors[entry], kDefaultEntries[entry]) << entry;
    }
    EXPECT_EQ(getdefaultpalette()->size, 16);
    EXPECT_EQ(getpalettesize(), 16);
    getpalette(nullptr);  // nowhere to write: nothing happens
}

TEST_F(Palette, ChangesLaterDrawingAndKeepsWhatIsDrawn) {
    setcolor(RED);
    setfillstyle(SOLID_FILL, RED);
    setbkcolor(BLUE);
    line(0, 10, 50, 10);

    setpalette(RED, EGA_YELLOW);
    setpalette(BLUE, EGA_WHITE);
    line(0, 20, 50, 20);
    bar(0, 30, 50, 40);
    EXPECT_EQ(rgbAt(10, 10), 0x000080u);  // drawn before: still dark red
    EXPECT_EQ(rgbAt(10, 20), 0x00FFFFu);  // the pen follows the palette
    EXPECT_EQ(rgbAt(10, 35), 0x00FFFFu);  // and so does the brush
    EXPECT_EQ(converttorgb(BLUE), 0xFFFFFFu);
    EXPECT_EQ(getcolor(), RED);  // the colour value itself is unchanged

    palettetype palette{};
    getpalette(&palette);
    EXPECT_EQ(palette.colors[RED], EGA_YELLOW);
    EXPECT_EQ(palette.colors[BLUE], EGA_WHITE);

    // The defaults restore the palette, as every new window does.
    graphdefaults();
    getpalette(&palette);
    EXPECT_EQ(palette.colors[RED], EGA_RED);
    EXPECT_EQ(converttorgb(RED), 0x000080u);
}

TEST_F(Palette, EgaColourNumbersMapToTwoBitsPerComponent) {
    const struct {
        int ega;
        unsigned int rgb;  // 0x00BBGGRR
    } cases[] = {
        {EGA_BLACK, 0x000000}, {EGA_BROWN, 0x008080},    {EGA_LIGHTGRAY, 0xC0C0C0},
        {EGA_WHITE, 0xFFFFFF}, {EGA_LIGHTRED, 0x8080FF},  // the default numbers: default colours
        {6, 0x00AAAA},   // red and green at two thirds: dark yellow, not brown
        {36, 0x0000FF},  // red at two thirds and one third
        {9, 0xFF0000},   // blue at both
        {16, 0x005500},  // green at one third
    };
    for (const auto& c : cases) {
        setpalette(GREEN, c.ega);
        EXPECT_EQ(converttorgb(GREEN), c.rgb) << "EGA colour " << c.ega;
    }
}

TEST_F(Palette, SetRgbPaletteTakesPaletteAndAdapterNumbers) {
    setrgbpalette(CYAN, 10, 20, 30);
    EXPECT_EQ(converttorgb(CYAN), 0x1E140Au);
    palettetype palette{};
    getpalette(&palette);
    EXPECT_EQ(palette.colors[CYAN], EGA_CYAN);  // the entry's adapter number is unchanged

    // Programs that pass getpalette's entries name brown and the bright colours by 20 and 56..63.
    setrgbpalette(palette.colors[BROWN], 1, 2, 3);
    EXPECT_EQ(converttorgb(BROWN), 0x030201u);
    setrgbpalette(palette.colors[WHITE], 0x100 + 7, -1, 0);  // only the low byte counts
    EXPECT_EQ(converttorgb(WHITE), 0x00FF07u);
    EXPECT_EQ(graphresult(), grOk);
}

TEST_F(Palette, SetAllPaletteSkipsMinusOneAndEntriesPastItsSize) {
    palettetype palette{};
    palette.size = 3;
    for (signed char& entry : palette.colors) entry = EGA_WHITE;
    palette.colors[1] = -1;
    setallpalette(&palette);
    EXPECT_EQ(converttorgb(BLACK), 0xFFFFFFu);
    EXPECT_EQ(converttorgb(BLUE), 0x800000u);  // -1: left as it was
    EXPECT_EQ(converttorgb(GREEN), 0xFFFFFFu);
    EXPECT_EQ(converttorgb(CYAN), 0x808000u);  // past size
    setallpalette(getdefaultpalette());
    EXPECT_EQ(converttorgb(BLACK), 0x000000u);
    setallpalette(nullptr);
    EXPECT_EQ(graphresult(), grOk);
}

TEST_F(Palette, RefusesBadNumbersAndChangesNothing) {
    palettetype bad{};
    bad.size = 16;
    bad.colors[0] = EGA_WHITE;
    bad.colors[5] = -2;
    const std::function<void()> calls[] = {
        [] { setpalette(16, EGA_WHITE); },
        [] { setpalette(-1, EGA_WHITE); },
        [] { setpalette(BLACK, 64); },
        [] { setpalette(BLACK, -1); },
        [] { setrgbpalette(16, 255, 255, 255); },
        [] { setrgbpalette(21, 255, 255, 255); },
        [] { setrgbpalette(-1, 255, 255, 255); },
        [&bad] { setallpalette(&bad); },  // one bad entry: none is taken
    };
    for (const auto& call : calls) {
        call();
        EXPECT_EQ(graphresult(), grError);
        EXPECT_EQ(converttorgb(BLACK), 0x000000u);
    }
}

TEST(ColourValues, HelpersTakeTheComponentsOfWhatAValueStandsFor) {
    initwindow(40, 30, "colours");
    EXPECT_EQ(RED_VALUE(COLOR(1, 2, 3)), 1);
    EXPECT_EQ(GREEN_VALUE(COLOR(1, 2, 3)), 2);
    EXPECT_EQ(BLUE_VALUE(COLOR(1, 2, 3)), 3);
    EXPECT_EQ(RED_VALUE(WHITE), 255);  // COLOR(255, 255, 255) is WHITE itself
    EXPECT_EQ(RED_VALUE(RED), 128);
    EXPECT_EQ(BLUE_VALUE(LIGHTBLUE), 255);
    EXPECT_TRUE(IS_BGI_COLOR(BLACK) && IS_BGI_COLOR(WHITE));
    EXPECT_FALSE(IS_BGI_COLOR(16) || IS_BGI_COLOR(-1) || IS_BGI_COLOR(COLOR(1, 2, 3)));
    EXPECT_TRUE(IS_RGB_COLOR(16) && IS_RGB_COLOR(-1) && IS_RGB_COLOR(COLOR(1, 2, 3)));
    EXPECT_FALSE(IS_RGB_COLOR(MAXCOLORS));
    closegraph();
}

}  // namespace
