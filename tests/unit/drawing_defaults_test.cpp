// Defaults, the fixed driver and mode answers, the aspect ratio and error reporting.
#include <cstring>

#include "drawing_fixture.h"

namespace drawing_test {
namespace {

using DrawingDefaults = DrawingTest;

// Every code has a text that stays valid: the named codes their own (the spelling is part of
// the interface), any other code one shared text, so printf("%s", grapherrormsg(e)) never
// receives a null pointer.
TEST(DrawingErrors, EveryCodeHasAMessage) {
    // The named codes come first, then codes around and beyond them and the int extremes, all of
    // which must share the fallback text.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {grOk, "No error"},
        {grNoInitGraph, "Graphics not installed"},
        {grNotDetected, "Graphics hardware not detected"},
        {grFileNotFound, "Device driver not found"},
        {grInvalidDriver, "Invalid device driver file"},
        {grNoLoadMem, "Insufficient memory to load driver"},
        {grNoScanMem, "Out of memory in scan fill"},
        {grNoFloodMem, "Out of memory in flood fill"},
        {grFontNotFound, "Font file not found"},
        {grNoFontMem, "Not enough meory to load font"},
        {grInvalidMode, "Invalid mode for selected driver"},
        {grError, "Graphics error"},
        {grIOerror, "Graphics I/O error"},
        {grInvalidFont, "Invalid font file"},
        {grInvalidFontNum, "Invalid font number"},
        {grInvalidDeviceNum, "Invalid device number"},
        {grInvalidVersion, "Invalid File Version Number"},
        {-16, "Unknown error"},
        {-17, "Unknown error"},
        {-19, "Unknown error"},
        {1, "Unknown error"},
        {100, "Unknown error"},
        {INT_MIN, "Unknown error"},
        {INT_MAX, "Unknown error"},
    };
    for (const auto& c : cases) {
        const char* text = grapherrormsg(c.code);
        ASSERT_NE(text, nullptr) << c.code;
        EXPECT_STREQ(text, c.text) << c.code;
        EXPECT_EQ(grapherrormsg(c.code), text) << c.code;  // static: the same pointer each time
    }
}

// A plain TEST with no fixture: these answers come back without any window being opened. The −5
// starting values show that detectgraph overwrites both outputs. restorecrtmode is only required
// to return.
TEST(DrawingModes, TheFixedAnswersNeedNoWindow) {
    int driver = -5, mode = -5;
    detectgraph(&driver, &mode);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHI);
    EXPECT_STREQ(getdrivername(), "EGAVGA");
    EXPECT_EQ(getgraphmode(), VGAHI);
    EXPECT_EQ(getmaxmode(), 2);
    restorecrtmode();
}

// graphresult hands back the pending code and resets it to grOk. Style 20 is not a known fill
// style, so setfillstyle leaves grError.
TEST_F(DrawingDefaults, GraphresultHandsOutTheLastErrorOnce) {
    EXPECT_EQ(graphresult(), grOk);
    setfillstyle(20, WHITE);
    EXPECT_EQ(graphresult(), grError);
    EXPECT_EQ(graphresult(), grOk);
}

// Driver −1 gets the same range as VGA. DETECT and unknown drivers write −1 to both ends and leave
// grInvalidDriver.
TEST_F(DrawingDefaults, ModeRangesByDriver) {
    const struct Case {
        int driver, lowest, highest, error;
    } cases[] = {
        {-1, 0, 2, grOk},
        {CGA, 0, 4, grOk},
        {MCGA, 0, 5, grOk},
        {EGA, 0, 1, grOk},
        {EGA64, 0, 1, grOk},
        {EGAMONO, 3, 3, grOk},
        {IBM8514, 0, 1, grOk},
        {HERCMONO, 0, 0, grOk},
        {ATT400, 0, 5, grOk},
        {VGA, 0, 2, grOk},
        {PC3270, 0, 0, grOk},
        {DETECT, -1, -1, grInvalidDriver},
        {11, -1, -1, grInvalidDriver},
        {-2, -1, -1, grInvalidDriver},
        {INT_MIN, -1, -1, grInvalidDriver},
    };
    for (const Case& c : cases) {
        // The starting value 99 makes sure every case, refused ones included, writes both outputs.
        int lowest = 99, highest = 99;
        getmoderange(c.driver, &lowest, &highest);
        EXPECT_EQ(lowest, c.lowest) << c.driver;
        EXPECT_EQ(highest, c.highest) << c.driver;
        // Reading graphresult here also clears it, so each case starts with no error pending.
        EXPECT_EQ(graphresult(), c.error) << c.driver;
    }
}

TEST_F(DrawingDefaults, ModeNameGivesTheWindowSizeInOneSharedBuffer) {
    // The fixture's window is 320 by 240, and the name reports the window size, not a mode table
    // entry.
    char* first = getmodename(0);
    EXPECT_STREQ(first, "320*240 VGAHI");
    initwindow(800, 600, "second");
    char* second = getmodename(VGALO);  // the mode number is not read
    // One static buffer is rewritten by each call, so the earlier pointer now reads the new text
    // too.
    EXPECT_EQ(second, first);
    EXPECT_STREQ(second, "800*600 VGAHI");
}

// The starting values are 10000 and 10000. Any pair, even a negative one, is stored and read back
// unchecked.
TEST_F(DrawingDefaults, AspectRatioStartsAtTenThousandAndIsOnlyStored) {
    int x = 0, y = 0;
    getaspectratio(&x, &y);
    EXPECT_EQ(x, 10000);
    EXPECT_EQ(y, 10000);
    setaspectratio(3, -4);
    getaspectratio(&x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -4);
}

// Almost every setting is changed first, so the checks below can tell what setgraphmode resets
// from what it keeps.
TEST_F(DrawingDefaults, SetgraphmodeResetsTheStateAndClearsTheActivePage) {
    const char pattern[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    setfillpattern(pattern, GREEN);
    setlinestyle(USERBIT_LINE, 0x1234, 5);
    arc(50, 50, 0, 90, 10);
    setviewport(10, 20, 100, 120, 1);
    moveto(5, 5);
    setcolor(RED);
    setbkcolor(BLUE);
    setaspectratio(1, 2);
    // Style 99 is refused and leaves grError pending. The grOk checked later shows setgraphmode
    // clears it.
    setfillstyle(99, WHITE);
    setrefreshingbgi(false);
    // This bar inks the page, so an ink count of zero afterwards shows that setgraphmode cleared
    // the page.
    bar(0, 0, 50, 50);

    setgraphmode(VGALO);

    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    viewporttype view{};
    getviewsettings(&view);
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(view.top, 0);
    EXPECT_EQ(view.right, kWidth);
    EXPECT_EQ(view.bottom, kHeight);
    EXPECT_EQ(view.clip, 0);
    EXPECT_EQ(getcolor(), WHITE);
    EXPECT_EQ(getbkcolor(), BLACK);
    fillsettingstype fill{};
    getfillsettings(&fill);
    EXPECT_EQ(fill.pattern, SOLID_FILL);
    EXPECT_EQ(fill.color, WHITE);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_TRUE(getrefreshingbgi());
    int x = 0, y = 0;
    getaspectratio(&x, &y);
    EXPECT_EQ(x, 10000);
    linesettingstype line{};
    getlinesettings(&line);
    EXPECT_EQ(line.linestyle, SOLID_LINE);
    EXPECT_EQ(line.thickness, 1);
    EXPECT_EQ(line.upattern, 0x1234u);  // left alone, like the user pattern and the last arc
    char kept[8];
    getfillpattern(kept);
    EXPECT_EQ(std::memcmp(kept, pattern, 8), 0);
    arccoordstype coords{};
    getarccoords(&coords);
    // The arc drawn above, centred at x = 50 with radius 10, starts at 0 degrees, so its start
    // point is x = 50 + 10 = 60. Keeping 60 shows the arc coordinates survive.
    EXPECT_EQ(coords.xstart, 60);
    const textsettingstype& text = window().textSettings;
    EXPECT_EQ(text.font, DEFAULT_FONT);
    EXPECT_EQ(text.direction, 0);
    EXPECT_EQ(text.charsize, 1);
    EXPECT_EQ(text.horiz, LEFT_TEXT);
    EXPECT_EQ(text.vert, TOP_TEXT);
    EXPECT_EQ(window().textAlignMode, 2);
    for (int factor :
         {window().charMultX, window().charDivX, window().charMultY, window().charDivY})
        EXPECT_EQ(factor, 1);

    EXPECT_EQ(inkedPixels(), 0);
    // All four pages get back the stock white pen and brush, white text on a black background, and
    // no clip.
    for (int page = 0; page < 4; ++page) {
        const platform::DeviceContext& dc = pageContext(page);
        EXPECT_EQ(dc.pen, platform::GetStockObject(platform::WHITE_PEN)) << page;
        EXPECT_EQ(dc.brush, platform::GetStockObject(platform::WHITE_BRUSH)) << page;
        EXPECT_EQ(dc.textColor, 0xFFFFFFu) << page;
        EXPECT_EQ(dc.bkColor, 0x000000u) << page;
        EXPECT_FALSE(dc.hasClip) << page;
    }
}

// This test has no fixture, so it opens its own window with double buffering on (the last
// argument) and closes it at the end. graphdefaults then draws on page 1 while page 0 is shown,
// whatever pages were chosen before.
TEST(DrawingDoubleBuffer, DefaultsDrawOnPageOneWhileZeroIsShown) {
    initwindow(40, 30, "double", 0, 0, true);
    setactivepage(3);
    setvisualpage(2);
    graphdefaults();
    EXPECT_EQ(getactivepage(), 1);
    EXPECT_EQ(getvisualpage(), 0);
    closegraph();
}

}  // namespace
}  // namespace drawing_test
