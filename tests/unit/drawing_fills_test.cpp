// Fill styles and the user pattern: what is recorded, which pages get a brush, and the pixels
// each built-in style paints.
#include <array>
#include <cstring>

#include "drawing_fixture.h"

namespace drawing_test {
namespace {

// The fixture adds two helpers: one reads the fill settings back, and one reads an 8 by 8 block as
// the rows of a fill pattern.
class DrawingFills : public DrawingTest {
protected:
    // This is a by-value wrapper around getfillsettings, so a check can read a field in one
    // expression.
    static fillsettingstype settings() {
        fillsettingstype fill{};
        getfillsettings(&fill);
        return fill;
    }

    // The 8 rows of an 8 by 8 block at (x, y) of the active page as bit masks, bit 7 leftmost:
    // 1 where the pixel is `ink`. Fails the test on a pixel that is neither ink nor `other`.
    static std::array<int, 8> masks(int x, int y, std::uint32_t ink, std::uint32_t other) {
        std::array<int, 8> rows{};
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                const std::uint32_t pixel = at(x + column, y + row);
                EXPECT_TRUE(pixel == ink || pixel == other)
                    << std::hex << pixel << " at " << x + column << ", " << y + row;
                // Column 0 sets bit 7 and column 7 sets bit 0. Ink in columns 0 and 3 gives 0x80 |
                // 0x10 = 0x90.
                if (pixel == ink) rows[row] |= 0x80 >> column;
            }
        }
        return rows;
    }
};

// The colour is recorded as the value passed in. An RGB colour keeps its 0x03 marker byte rather
// than being resolved.
TEST_F(DrawingFills, SettingsKeepTheColourValueAsPassed) {
    setfillstyle(SOLID_FILL, RED);
    EXPECT_EQ(settings().pattern, SOLID_FILL);
    EXPECT_EQ(settings().color, RED);
    setfillstyle(LINE_FILL, COLOR(255, 0, 0));
    EXPECT_EQ(settings().pattern, LINE_FILL);
    EXPECT_EQ(settings().color, 0x030000FF);
}

// A known style is set first and its result read, so each unknown style is checked against a clean
// result.
TEST_F(DrawingFills, AnUnknownStyleIsAnErrorAndChangesNothing) {
    setfillstyle(HATCH_FILL, GREEN);
    graphresult();
    const platform::Brush* brush = pageContext(0).brush;
    // Styles 13, 20 and −1 all leave the recorded style, colour and brush unchanged. Each leaves
    // grError once, and the next read is grOk.
    for (int style : {13, 20, -1}) {
        setfillstyle(style, WHITE);
        EXPECT_EQ(settings().pattern, HATCH_FILL) << style;
        EXPECT_EQ(settings().color, GREEN) << style;
        EXPECT_EQ(pageContext(0).brush, brush) << style;
        EXPECT_EQ(graphresult(), grError) << style;
        EXPECT_EQ(graphresult(), grOk) << style;
    }
}

// The brushes of all four pages are taken first, so the check can show that only the active page,
// 2, got a new one.
TEST_F(DrawingFills, SetfillstyleReplacesTheActivePagesBrushOnly) {
    const platform::Brush* before[4];
    for (int page = 0; page < 4; ++page) before[page] = pageContext(page).brush;
    setactivepage(2);
    setfillstyle(XHATCH_FILL, BLUE);
    for (int page = 0; page < 4; ++page) {
        if (page == 2)
            EXPECT_NE(pageContext(page).brush, before[page]);
        else
            EXPECT_EQ(pageContext(page).brush, before[page]) << page;
    }
    setactivepage(0);  // page 0 still fills with the solid white brush of window creation
    bar(0, 0, 10, 10);
    // The solid white brush fills the bar as page pixel 0xFFFFFF.
    EXPECT_EQ(at(5, 5), 0xFFFFFFu);
}

// The pattern is kept and read back byte for byte. Each of the four pages gets its own pattern
// brush, and no two pages share one.
TEST_F(DrawingFills, SetfillpatternGivesAllFourPagesABrushAndIsReportedBack) {
    const char pattern[8] = {char(0x81), 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, char(0x81)};
    setfillpattern(pattern, RED);
    EXPECT_EQ(settings().pattern, USER_FILL);
    EXPECT_EQ(settings().color, RED);
    char back[8];
    getfillpattern(back);
    EXPECT_EQ(std::memcmp(back, pattern, 8), 0);
    for (int page = 0; page < 4; ++page) {
        EXPECT_EQ(pageContext(page).brush->style, platform::BS_PATTERN) << page;
        for (int other = 0; other < page; ++other)
            EXPECT_NE(pageContext(other).brush, pageContext(page).brush);
    }

    // USER_FILL through setfillstyle is accepted and keeps the pattern, brush and colour.
    const platform::Brush* brush = pageContext(0).brush;
    // Asking for USER_FILL through setfillstyle is accepted, but the colour passed is not used:
    // RED and the existing brush stay.
    setfillstyle(USER_FILL, WHITE);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(settings().pattern, USER_FILL);
    EXPECT_EQ(settings().color, RED);
    EXPECT_EQ(pageContext(0).brush, brush);
}

TEST_F(DrawingFills, TheUserPatternStartsAtZero) {
    char pattern[8];
    // The buffer is filled with 0x55 first, so the all-zero rows read back must have been written
    // by getfillpattern.
    std::memset(pattern, 0x55, sizeof pattern);
    getfillpattern(pattern);
    for (char row : pattern) EXPECT_EQ(row, 0);
}

TEST_F(DrawingFills, AUserPatternPaintsSetBitsInTheFillColourAndClearOnesInTheBackground) {
    const char pattern[8] = {char(0xF0), 0x0F,       char(0xAA), 0x55,
                             0x00,       char(0xFF), 0x01,       char(0x80)};
    setbkcolor(BLUE);
    setfillpattern(pattern, RED);
    // The bar covers x 8 to 23 and y 16 to 31, which is two tiles on the diagonal. Both start at
    // multiples of 8 and both show the pattern unshifted.
    bar(8, 16, 24, 32);  // a tile away from the origin: the pattern is aligned to the page
    const std::array<int, 8> expected = {0xF0, 0x0F, 0xAA, 0x55, 0x00, 0xFF, 0x01, 0x80};
    // Set bits come out as RED's page pixel 0x800000 and clear bits as BLUE's 0x000080, the
    // background set above.
    EXPECT_EQ(masks(8, 16, 0x800000, 0x000080), expected);
    EXPECT_EQ(masks(16, 24, 0x800000, 0x000080), expected);
}

TEST_F(DrawingFills, BitmapStylesPaintTheirBandsAndDotsInTheFillColour) {
    const struct Case {
        int style;
        std::array<int, 8> inked;
    } cases[] = {
        {SLASH_FILL, {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70}},
        {BKSLASH_FILL, {0x07, 0x83, 0xC1, 0xE0, 0x70, 0x38, 0x1C, 0x0E}},
        {INTERLEAVE_FILL, {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33}},
        {WIDE_DOT_FILL, {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}},
        {CLOSE_DOT_FILL, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
    };
    for (const Case& c : cases) {
        setfillstyle(c.style, COLOR(5, 0, 0));  // an RGB fill colour, not a palette entry
        // The bar covers pixels 0 to 15 each way. The second check, at (8, 8), shows the bitmap
        // repeats every 8 pixels.
        bar(0, 0, 16, 16);
        // COLOR(5, 0, 0) reads back as page pixel 0x050000. Unset bits show 0, the page's black.
        EXPECT_EQ(masks(0, 0, 0x050000, 0), c.inked) << c.style;
        EXPECT_EQ(masks(8, 8, 0x050000, 0), c.inked) << c.style;
    }
}

TEST_F(DrawingFills, HatchesDrawLinesInTheFillColourAndTheBackgroundBetween) {
    setbkcolor(BLUE);
    // For each hatch style the exact lines are not fixed. The test only requires some lines, some
    // gaps, and no third colour.
    for (int style : {LINE_FILL, LTSLASH_FILL, LTBKSLASH_FILL, HATCH_FILL, XHATCH_FILL}) {
        setfillstyle(style, YELLOW);
        bar(0, 0, 8, 8);
        int lines = 0, gaps = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                lines += getpixel(x, y) == YELLOW;
                gaps += getpixel(x, y) == BLUE;
            }
        }
        EXPECT_GT(lines, 0) << style;
        EXPECT_GT(gaps, 0) << style;
        // A total of 64 over the 8 by 8 block means every pixel is either the fill colour or the
        // background.
        EXPECT_EQ(lines + gaps, 64) << style;
    }
}

// The empty fill is built with the background of the moment, BLUE, so changing to GREEN afterwards
// does not reach it.
TEST_F(DrawingFills, EmptyFillKeepsTheBackgroundOfTheMomentItWasSet) {
    setbkcolor(BLUE);
    setfillstyle(EMPTY_FILL, RED);
    setbkcolor(GREEN);
    bar(0, 0, 4, 4);
    EXPECT_EQ(getpixel(1, 1), BLUE);
}

// Pages keep the brushes they were given and setfillstyle changes nothing when asked for the brush
// a page holds: each sequence ends with a setting that must still reach the active page.
TEST_F(DrawingFills, ABrushAskedForAgainReachesEveryPageThatLacksIt) {
    // The cross pattern is passed to each sequence, though only the setfillpattern case uses it.
    const char cross[8] = {char(0x81), 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, char(0x81)};
    const struct Case {
        const char* name;
        void (*settings)(const char* pattern);
        std::uint32_t filled;
    } cases[] = {
        {"the same brush on another page",
         [](const char*) {
             setfillstyle(SOLID_FILL, RED);
             setactivepage(1);
             setfillstyle(SOLID_FILL, RED);
         },
         0x800000},
        {"after setfillpattern",
         [](const char* pattern) {
             setfillstyle(SOLID_FILL, RED);
             setfillpattern(pattern, GREEN);
             setfillstyle(SOLID_FILL, RED);
         },
         0x800000},
        {"after graphdefaults",
         [](const char*) {
             setfillstyle(SOLID_FILL, RED);
             graphdefaults();
             setfillstyle(SOLID_FILL, RED);
         },
         0x800000},
        {"an empty fill after the background changed",
         [](const char*) {
             setbkcolor(BLUE);
             setfillstyle(EMPTY_FILL, RED);
             setbkcolor(GREEN);
             setfillstyle(EMPTY_FILL, RED);
         },
         0x008000},
        {"another colour on the page's own brush",
         [](const char*) {
             setfillstyle(SOLID_FILL, RED);
             setfillstyle(SOLID_FILL, YELLOW);
         },
         0xFFFF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each sequence starts from the defaults, so brushes left by the previous case cannot
        // satisfy this one.
        graphdefaults();
        c.settings(cross);
        bar(0, 0, 16, 16);
        // Two pixels are checked: the centre and a point near the corner of the 16 by 16 bar.
        EXPECT_EQ(at(8, 8), c.filled);
        EXPECT_EQ(at(1, 1), c.filled);
    }
}

}  // namespace
}  // namespace drawing_test
