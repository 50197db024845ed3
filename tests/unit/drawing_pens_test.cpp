// Line styles and pens: the user pattern's dash arrays, the pen every page receives, the pixels
// a dashed line leaves, and the write mode of the active page.
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "drawstate.h"

namespace drawing_test {
namespace {

std::vector<platform::DWORD> dashesOf(const platform::Pen& pen) {
    return {pen.dashes.begin(), pen.dashes.end()};
}

using DrawingPens = DrawingTest;

std::vector<std::uint32_t> lengthsOf(const PenStyle& style) {
    return {style.lengths, style.lengths + style.count};
}

TEST_F(DrawingPens, UserPatternsBecomeTheseDashArrays) {
    using L = std::vector<std::uint32_t>;
    const struct Case {
        unsigned pattern;
        L lengths;
    } cases[] = {
        {0x0000, {0, 16}},
        {0x0001, {0, 16}},
        {0x0003, {1, 15}},
        {0x00FF, {7, 9}},
        {0x0FF0, {7, 9}},
        {0x0FFF, {11, 5}},
        {0xFFF0, {11, 4}},
        {0xFF00, {7, 8}},
        {0x8000, {0, 15}},
        {0x8001, {0, 15, 0, 0}},
        {0xFFFF, {15, 0}},
        {0x3333, {1, 3, 1, 3, 1, 3, 1, 3}},
        {0xF0F0, {3, 5, 3, 4}},
        {0x5555, {0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2}},
        {0xAAAA, {0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 1}},
        {0x100FF, {7, 9}},  // only the low 16 bits count
        {0xFFFF0000, {0, 16}},
    };
    for (const Case& c : cases) {
        setlinestyle(USERBIT_LINE, c.pattern, 1);
        EXPECT_EQ(lengthsOf(CreateUserStyle(c.pattern)), c.lengths) << std::hex << c.pattern;
        EXPECT_EQ(dashesOf(*drawingContext(2).pen), c.lengths) << std::hex << c.pattern;
    }
}

TEST_F(DrawingPens, EveryPageGetsItsOwnPenOfTheStyleWidthAndColour) {
    setcolor(LIGHTRED);
    setlinestyle(DOTTED_LINE, 1, 3);
    linesettingstype settings{};
    getlinesettings(&settings);
    EXPECT_EQ(settings.linestyle, DOTTED_LINE);
    EXPECT_EQ(settings.upattern, 1u);  // stored, though a dotted pen does not read it
    EXPECT_EQ(settings.thickness, 3);
    for (int page = 0; page < 4; ++page) {
        const platform::Pen& pen = *drawingContext(page).pen;
        EXPECT_EQ(pen.style, 0x11107u) << page;
        EXPECT_EQ(pen.width, 3) << page;
        EXPECT_EQ(pen.color, 0x8080FFu) << page;
        EXPECT_EQ(dashesOf(pen), (std::vector<platform::DWORD>{3, 4})) << page;
        for (int other = 0; other < page; ++other)
            EXPECT_NE(drawingContext(other).pen, &pen) << page << " shares with " << other;
    }
}

// Once the pages have pens of their own, new settings change those pens: every page follows,
// each still with its own.
TEST_F(DrawingPens, PagesFollowEverySettingOnceTheyHaveTheirOwnPens) {
    setcolor(LIGHTRED);
    setlinestyle(DOTTED_LINE, 1, 3);
    const platform::Pen* own[4];
    for (int page = 0; page < 4; ++page) own[page] = drawingContext(page).pen;
    setcolor(GREEN);
    setlinestyle(USERBIT_LINE, 0x00FF, 1);
    for (int page = 0; page < 4; ++page) {
        const platform::Pen& pen = *drawingContext(page).pen;
        EXPECT_EQ(&pen, own[page]) << page;
        EXPECT_EQ(pen.width, 1) << page;
        EXPECT_EQ(pen.color, 0x008000u) << page;
        EXPECT_EQ(dashesOf(pen), (std::vector<platform::DWORD>{7, 9})) << page;
        EXPECT_EQ(drawingContext(page).textColor, 0x008000u) << page;
    }
    setlinestyle(SOLID_LINE, 0, 3);
    setactivepage(2);
    line(10, 20, 60, 20);
    for (int y : {19, 20, 21}) EXPECT_EQ(at(30, y), 0x008000u) << y;
}

// A page swapped in draws in the colour and width set while the other page was active, as a
// double-buffered animation's every frame does.
TEST_F(DrawingPens, APageSwappedInDrawsWithTheSettingsMadeOnTheOther) {
    setactivepage(1);
    setcolor(LIGHTRED);
    setlinestyle(SOLID_LINE, 0, 3);
    swapbuffers();
    ASSERT_EQ(getactivepage(), 0);
    line(10, 20, 60, 20);
    for (int y : {19, 20, 21}) EXPECT_EQ(at(30, y), 0xFF8080u) << y;
    setcolor(GREEN);
    swapbuffers();
    line(10, 40, 60, 40);
    for (int y : {39, 40, 41}) EXPECT_EQ(at(30, y), 0x008000u) << y;
}

// The colour in force asked for again changes nothing, but the pages' pens and text colour are
// made again once something else replaced them.
TEST_F(DrawingPens, TheColourInForceIsMadeAgainAfterTheDefaultsReplacedThePens) {
    setcolor(RED);
    graphdefaults();  // the stock white pen, and the drawing colour white
    setcolor(RED);
    setactivepage(2);
    line(10, 20, 60, 20);
    EXPECT_EQ(at(30, 20), 0x800000u);
    EXPECT_EQ(pageContext(2).textColor, 0x000080u);
}

TEST_F(DrawingPens, SetcolorKeepsTheLineStyleAndWidth) {
    setlinestyle(CENTER_LINE, 0, 2);
    setcolor(GREEN);
    const platform::Pen& pen = *drawingContext(3).pen;
    EXPECT_EQ(dashesOf(pen), (std::vector<platform::DWORD>{3, 4, 7, 4}));
    EXPECT_EQ(pen.width, 2);
    EXPECT_EQ(pen.color, 0x008000u);
}

// A style the interface does not define is kept as given and draws solid.
TEST_F(DrawingPens, UnknownLineStylesDrawSolid) {
    for (int style : {5, -1, 1000}) {
        setlinestyle(style, 0x00FF, 1);
        linesettingstype settings{};
        getlinesettings(&settings);
        EXPECT_EQ(settings.linestyle, style);
        EXPECT_EQ(dashesOf(*drawingContext(0).pen), (std::vector<platform::DWORD>{16, 0})) << style;
    }
    cleardevice();
    setlinestyle(7, 0, 1);
    line(10, 10, 60, 10);
    for (int x = 10; x <= 60; ++x) EXPECT_EQ(at(x, 10), 0xFFFFFFu) << x;
}

TEST_F(DrawingPens, UpatternStartsAtZero) {
    linesettingstype settings{};
    getlinesettings(&settings);
    EXPECT_EQ(settings.upattern, 0u);
    EXPECT_EQ(settings.linestyle, SOLID_LINE);
    EXPECT_EQ(settings.thickness, 1);
}

// One pattern bit is one pixel of a one-pixel line, so the pattern repeats every 16 pixels.
TEST_F(DrawingPens, AUserPatternLineRepeatsItsSixteenBits) {
    setlinestyle(USERBIT_LINE, 0x0F0F, 1);
    line(0, 5, 63, 5);
    std::string drawn;
    for (int x = 0; x < 64; ++x) drawn += at(x, 5) ? '#' : '.';
    EXPECT_EQ(drawn, std::string(4, '#').append(4, '.').append(4, '#').append(4, '.') +
                         "####....####....####....####....####....####....");
}

// The runs the built-in styles draw, as docs/drawing.md gives them: pixels from one before the
// start of a line from 10 to 300, across and down. A thick line's square caps lengthen each dash
// by half the width at either end, which leaves its gaps short.
TEST_F(DrawingPens, TheBuiltInStylesDrawTheseRuns) {
    auto repeat = [](const std::string& unit, std::size_t length) {
        std::string runs;
        while (runs.size() < length) runs += unit;
        return runs.substr(0, length);
    };
    const struct Case {
        int style, thickness;
        std::string drawn;
    } cases[] = {
        {DOTTED_LINE, 1, "." + repeat("####...", 40)},
        {CENTER_LINE, 1, "." + repeat("####...########...", 40)},
        {DASHED_LINE, 1, "." + repeat("########...", 40)},
        {DOTTED_LINE, 3, repeat("######.", 41)},
        {CENTER_LINE, 3, repeat("######.##########.", 41)},
        {DASHED_LINE, 3, repeat("##########.", 41)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << ", thickness " << c.thickness);
        setlinestyle(c.style, 0, c.thickness);
        for (const bool across : {true, false}) {
            cleardevice();
            if (across)
                line(10, 100, 300, 100);
            else
                line(100, 10, 100, 300);
            // Every row (or column) of the pen's width shows the same runs.
            for (int side = -(c.thickness / 2); side <= c.thickness / 2; ++side) {
                std::string drawn;
                for (int along = 9; along < 50; ++along)
                    drawn += (across ? at(along, 100 + side) : at(100 + side, along)) ? '#' : '.';
                EXPECT_EQ(drawn, c.drawn) << (across ? "across" : "down") << ", side " << side;
            }
        }
    }
}

TEST_F(DrawingPens, ExclusiveOrTwiceRestoresOnlyOnTheActivePage) {
    putpixel(20, 20, RED);
    setcolor(YELLOW);
    setwritemode(XOR_PUT);
    line(10, 20, 30, 20);
    EXPECT_EQ(at(20, 20), 0x800000u ^ 0xFFFF00u);
    EXPECT_EQ(at(10, 20), 0xFFFF00u);
    line(10, 20, 30, 20);
    EXPECT_EQ(at(20, 20), 0x800000u);
    EXPECT_EQ(at(10, 20), 0u);

    // Brush fills and wide strokes follow the mix mode too, each pixel combined once.
    auto snapshot = [] {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) pixels.push_back(at(x, y));
        return pixels;
    };
    const std::vector<std::uint32_t> before = snapshot();
    setlinestyle(DASHED_LINE, 0, 5);
    setfillstyle(HATCH_FILL, LIGHTGREEN);
    for (int pass = 0; pass < 2; ++pass) {
        circle(30, 30, 20);
        fillellipse(25, 25, 12, 8);
        bar(5, 15, 40, 35);
    }
    EXPECT_EQ(snapshot(), before);
    setlinestyle(SOLID_LINE, 0, 1);

    setactivepage(1);  // another page keeps copy mode until asked
    EXPECT_EQ(pageContext(1).rop2, platform::R2_COPYPEN);
    line(10, 20, 30, 20);
    line(10, 20, 30, 20);
    EXPECT_EQ(at(20, 20), 0xFFFF00u);

    setactivepage(0);
    setwritemode(2);  // not a write mode: nothing changes
    EXPECT_EQ(pageContext(0).rop2, platform::R2_XORPEN);
    setwritemode(COPY_PUT);
    EXPECT_EQ(pageContext(0).rop2, platform::R2_COPYPEN);
}

}  // namespace
}  // namespace drawing_test
