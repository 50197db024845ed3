// Text output through the public calls: where outtext and outtextxy put the character cell for
// each justification and direction, how the current position moves, which alignment the four
// pages carry as output switches between the two calls, the colours of cell and glyphs, and the
// repaints asked for. Glyph shapes depend on the installed fonts, so the checks use the cell,
// which is exact, and the ink only by position and colour.
#include <climits>
#include <functional>
#include <ostream>

#include "child.h"
#include "drawing_fixture.h"
#include "platform/font/font_object.h"

namespace drawing_test {
namespace {

constexpr const char* kNoWindow =
    "Drawing operation was attempted when there was no current window.";

struct Box {
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;  // exclusive
    int bottom = INT_MIN;
    bool operator==(const Box&) const = default;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "[" << box.left << ", " << box.right << ") x [" << box.top << ", " << box.bottom
               << ")";
}

std::uint32_t pixelOf(int color) {
    return platform::toPixel(converttorgb(color));
}

// Text in yellow on blue cells, on a black page, in 32-pixel Arial (GOTHIC_FONT size 4).
class TextOutput : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        setbkcolor(BLUE);
        setcolor(YELLOW);
        settextstyle(GOTHIC_FONT, 0, 4);
        takeRepaints();
    }

    static Box boxWhere(const std::function<bool(std::uint32_t)>& matches) {
        Box box;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (!matches(at(x, y))) continue;
                box = Box{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                          std::max(box.bottom, y + 1)};
            }
        }
        return box;
    }
    // Every edge row and column of a cell keeps some background, so the background's bounds
    // are the cell's.
    static Box cellBox() {
        return boxWhere([](std::uint32_t pixel) { return pixel == pixelOf(BLUE); });
    }
    static Box inkBox() {
        return boxWhere([](std::uint32_t pixel) { return pixel != 0 && pixel != pixelOf(BLUE); });
    }

    // Paints the page black again without touching the text colours.
    static void wipe() {
        setfillstyle(SOLID_FILL, BLACK);
        bar(0, 0, kWidth, kHeight);
        takeRepaints();
    }

    static std::vector<unsigned> pageAlignments() {
        std::vector<unsigned> flags;
        for (int page = 0; page < 4; ++page)
            flags.push_back(platform::GetTextAlign(window().pageDC[page]));
        return flags;
    }
    static std::vector<unsigned> onEveryPage(unsigned flags) {
        return {flags, flags, flags, flags};
    }

    static const platform::FontMetrics& fontMetrics() {
        return platform::selectedFont(&pageContext(0)).metrics();
    }
};

TEST_F(TextOutput, OuttextStartsAtThePositionAndMovesItPastTheText) {
    const int width = textwidth("AB");
    const int height = textheight("AB");
    EXPECT_EQ(height, 32);
    moveto(10, 10);
    outtext("AB");
    EXPECT_EQ(cellBox(), (Box{10, 10, 10 + width, 10 + height}));
    EXPECT_EQ(getx(), 10 + width);
    EXPECT_EQ(gety(), 10);

    outtext("C");
    const int total = width + textwidth("C");
    EXPECT_EQ(cellBox(), (Box{10, 10, 10 + total, 10 + height}));
    EXPECT_EQ(getx(), 10 + total);
    EXPECT_EQ(gety(), 10);
}

TEST_F(TextOutput, HorizontalJustificationPlacesTheCellAndMovesThePosition) {
    const int width = textwidth("abc");
    struct Case {
        int horiz;
        int cellLeft;
        int positionAfter;
    } cases[] = {
        {LEFT_TEXT, 200, 200 + width},
        {CENTER_TEXT, 200 - width / 2, 200},
        {RIGHT_TEXT, 200 - width, 200 - width},
    };
    for (const Case& c : cases) {
        wipe();
        settextjustify(c.horiz, TOP_TEXT);
        moveto(200, 0);
        outtext("abc");
        const Box cell = cellBox();
        EXPECT_NEAR(cell.left, c.cellLeft, c.horiz == CENTER_TEXT ? 1 : 0) << c.horiz;
        EXPECT_EQ(cell.width(), width) << c.horiz;
        EXPECT_EQ(cell.top, 0) << c.horiz;
        EXPECT_EQ(getx(), c.positionAfter) << c.horiz;
        EXPECT_EQ(gety(), 0) << c.horiz;
    }
}

TEST_F(TextOutput, VerticalJustificationPutsTopBaselineOrBottomOnY) {
    const platform::FontMetrics metrics = fontMetrics();
    struct Case {
        int vert;
        int cellTop;
    } cases[] = {
        {TOP_TEXT, 120},
        {VCENTER_TEXT, 120 - metrics.ascent},  // the baseline, not the middle of the cell
        {BOTTOM_TEXT, 120 - metrics.height},
    };
    for (const Case& c : cases) {
        wipe();
        settextjustify(LEFT_TEXT, c.vert);
        outtextxy(100, 120, "X");
        EXPECT_EQ(cellBox(),
                  (Box{100, c.cellTop, 100 + textwidth("X"), c.cellTop + metrics.height}))
            << c.vert;
    }
}

TEST_F(TextOutput, CenteredTextSitsOnItsBaselineCentredOnX) {
    settextjustify(CENTER_TEXT, VCENTER_TEXT);
    outtextxy(160, 120, "X");
    const Box cell = cellBox();
    const Box ink = inkBox();
    EXPECT_NEAR(cell.left + cell.right, 2 * 160, 1) << cell;
    EXPECT_EQ(cell.bottom - 120, fontMetrics().descent) << cell;
    EXPECT_NEAR(ink.left + ink.right, 2 * 160, 3) << ink;
    EXPECT_NEAR(ink.bottom, 120, 1) << ink;  // an X stands on the baseline
}

TEST_F(TextOutput, OuttextxyLeavesThePositionAndOuttextTakesItUpAgain) {
    moveto(30, 40);
    outtextxy(100, 50, "AB");
    EXPECT_EQ(cellBox(), (Box{100, 50, 100 + textwidth("AB"), 50 + textheight("AB")}));
    EXPECT_EQ(getx(), 30);
    EXPECT_EQ(gety(), 40);

    wipe();
    outtext("C");
    EXPECT_EQ(cellBox(), (Box{30, 40, 30 + textwidth("C"), 40 + textheight("C")}));
    EXPECT_EQ(getx(), 30 + textwidth("C"));
    EXPECT_EQ(gety(), 40);
}

TEST_F(TextOutput, VerticalTextReadsUpwardsWithItsAlignmentTurned) {
    settextstyle(GOTHIC_FONT, 1, 4);
    const int width = textwidth("AB");
    const int height = textheight("AB");
    moveto(100, 50);
    outtext("AB");  // LEFT_TEXT and TOP_TEXT turn into right and bottom alignment
    EXPECT_EQ(pageAlignments(),
              onEveryPage(platform::TA_RIGHT | platform::TA_BOTTOM | platform::TA_UPDATECP));
    EXPECT_EQ(cellBox(), (Box{100 - height, 50, 100, 50 + width}));
    const Box ink = inkBox();
    EXPECT_GT(ink.height(), ink.width()) << ink;
    // Right alignment sends the position back to where the text begins: its bottom end.
    EXPECT_EQ(getx(), 100);
    EXPECT_EQ(gety(), 50 + width);

    // From a fixed point at its bottom end, the text grows upwards letter by letter.
    settextjustify(LEFT_TEXT, BOTTOM_TEXT);
    wipe();
    outtextxy(100, 200, "A");
    const Box firstLetter = inkBox();
    wipe();
    outtextxy(100, 200, "AB");
    const Box bothLetters = inkBox();
    EXPECT_EQ(bothLetters.bottom, firstLetter.bottom);
    EXPECT_LT(bothLetters.top, firstLetter.top - textwidth("B") / 2);
    EXPECT_EQ(cellBox().bottom, 200);
}

TEST_F(TextOutput, PagesCarryTheAlignmentOfTheLastKindOfOutput) {
    using platform::TA_UPDATECP;
    EXPECT_EQ(window().textAlignMode, 2);
    outtextxy(0, 0, "a");
    EXPECT_EQ(window().textAlignMode, 0);
    EXPECT_EQ(pageAlignments(), onEveryPage(platform::TA_LEFT | platform::TA_TOP));

    settextjustify(CENTER_TEXT, VCENTER_TEXT);
    EXPECT_EQ(pageAlignments(), onEveryPage(30));
    outtext("a");
    EXPECT_EQ(window().textAlignMode, 1);
    EXPECT_EQ(pageAlignments(), onEveryPage(30 | TA_UPDATECP));
    settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
    EXPECT_EQ(pageAlignments(),
              onEveryPage(platform::TA_RIGHT | platform::TA_BOTTOM | TA_UPDATECP));

    // A new direction reaches the pages only when the mode changes or the justification is set.
    settextjustify(LEFT_TEXT, TOP_TEXT);
    outtextxy(0, 0, "a");
    settextstyle(DEFAULT_FONT, 1, 1);
    outtextxy(0, 0, "a");
    EXPECT_EQ(pageAlignments(), onEveryPage(platform::TA_LEFT | platform::TA_TOP));
    outtext("a");
    EXPECT_EQ(pageAlignments(),
              onEveryPage(platform::TA_RIGHT | platform::TA_BOTTOM | TA_UPDATECP));

    // Justifications outside 0..2 read as the nearest entry and are kept as given.
    settextstyle(DEFAULT_FONT, 0, 1);
    settextjustify(-4, 9);
    EXPECT_EQ(pageAlignments(), onEveryPage(platform::TA_LEFT | platform::TA_TOP | TA_UPDATECP));
    settextjustify(INT_MAX, INT_MIN);
    EXPECT_EQ(pageAlignments(),
              onEveryPage(platform::TA_RIGHT | platform::TA_BOTTOM | TA_UPDATECP));
    textsettingstype settings{};
    gettextsettings(&settings);
    EXPECT_EQ(settings.horiz, INT_MAX);
    EXPECT_EQ(settings.vert, INT_MIN);
}

TEST_F(TextOutput, CellsTakeTheBackgroundColourAndGlyphsTheDrawingColourEvenAfterAFill) {
    setfillstyle(SOLID_FILL, RED);
    bar(0, 0, kWidth, kHeight);
    outtextxy(20, 20, "HH");
    const Box cell{20, 20, 20 + textwidth("HH"), 20 + textheight("HH")};
    int background = 0, ink = 0, fill = 0;
    for (int y = cell.top; y < cell.bottom; ++y) {
        for (int x = cell.left; x < cell.right; ++x) {
            background += at(x, y) == pixelOf(BLUE);
            ink += at(x, y) == pixelOf(YELLOW);
            fill += at(x, y) == pixelOf(RED);
        }
    }
    EXPECT_GT(background, 0);
    EXPECT_GT(ink, 0);
    EXPECT_EQ(fill, 0);
    EXPECT_EQ(at(cell.left - 1, cell.top), pixelOf(RED));
    EXPECT_EQ(at(cell.right, cell.bottom), pixelOf(RED));
}

TEST_F(TextOutput, EveryOutputRepaintsTheWholeWindowAndMeasuringNothing) {
    moveto(40, 50);
    outtext("");
    outtext(nullptr);  // counts as empty
    EXPECT_EQ(getx(), 40);
    EXPECT_EQ(gety(), 50);
    EXPECT_EQ(cellBox(), Box{});
    EXPECT_EQ(takeRepaints(), (std::vector<std::string>{"whole window", "whole window"}));

    outtextxy(10, 10, "A");
    outtext("A");
    EXPECT_EQ(takeRepaints(), (std::vector<std::string>{"whole window", "whole window"}));

    EXPECT_EQ(textwidth(""), 0);
    EXPECT_EQ(textwidth(nullptr), 0);
    EXPECT_EQ(textheight(""), 32);
    settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
    settextstyle(TRIPLEX_FONT, 0, 2);
    setusercharsize(1, 2, 1, 2);
    EXPECT_TRUE(takeRepaints().empty());
}

TEST_F(TextOutput, TextOnAPageThatIsNotShownIsDrawnThereAndNotRepainted) {
    setactivepage(2);
    outtextxy(10, 10, "A");
    EXPECT_TRUE(takeRepaints().empty());
    EXPECT_EQ(cellBox().left, 10);
    setactivepage(0);
    EXPECT_EQ(cellBox(), Box{});
}

TEST(TextWithoutWindow, GettextsettingsWithNullReturnsAndTheOthersEndTheProgram) {
    const ChildResult untouched = runInChild([] { gettextsettings(nullptr); });
    EXPECT_TRUE(untouched.exited);
    EXPECT_EQ(untouched.status, 99);  // the body returned

    const std::function<void()> ending[] = {
        [] { outtext("a"); },
        [] { outtextxy(1, 2, "a"); },
        [] { textwidth("a"); },
        [] { settextstyle(TRIPLEX_FONT, 0, 2); },
        [] { settextjustify(CENTER_TEXT, TOP_TEXT); },
        [] {
            textsettingstype settings;
            gettextsettings(&settings);
        },
    };
    for (const auto& body : ending) {
        const ChildResult child = runInChild(body);
        EXPECT_TRUE(child.exited);
        EXPECT_EQ(child.status, 1);  // an error
        EXPECT_NE(child.errorOutput.find(kNoWindow), std::string::npos) << child.errorOutput;
    }
}

}  // namespace
}  // namespace drawing_test
