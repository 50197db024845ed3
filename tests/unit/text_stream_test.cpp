// The text stream: what outstreamxy and outstream draw for a stream's lines (empty lines,
// trailing newlines, carriage returns, zero bytes, centring), where they leave the position,
// that they leave the stream empty and ready for new text, and the repaints they ask for.
// Lines are found by their character cells, which are exact whatever font is installed.
#include <climits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "child.h"
#include "drawing_fixture.h"

namespace drawing_test {
namespace {

struct Box {
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;  // exclusive
    int bottom = INT_MIN;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "[" << box.left << ", " << box.right << ") x [" << box.top << ", " << box.bottom
               << ")";
}

constexpr std::uint32_t kCell = 0x000080;  // BLUE as a page pixel

// Text on blue cells on a black page, in 32-pixel Arial; the stream starts empty.
class TextStream : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        setbkcolor(BLUE);
        settextstyle(GOTHIC_FONT, 0, 4);
        bgiout.str("");
        lineHeight = textheight("X");
        takeRepaints();
    }
    void TearDown() override {
        bgiout.str("");
        DrawingTest::TearDown();
    }

    // The cells drawn in rows top..bottom - 1.
    static Box cellsIn(int top, int bottom) {
        Box box;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (at(x, y) != kCell) continue;
                box = Box{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                          std::max(box.bottom, y + 1)};
            }
        }
        return box;
    }

    static void wipe() {
        setfillstyle(SOLID_FILL, BLACK);
        bar(0, 0, kWidth, kHeight);
        takeRepaints();
    }

    int lineHeight = 0;
};

TEST_F(TextStream, LinesGoDownFromTheGivenPointAndTheStreamEmpties) {
    struct Case {
        std::string text;
        std::vector<std::pair<int, std::string>> drawn;  // line number, its text
        int lastLine;                                    // where the position ends: that line,
        const char* lastText;                            // after this much text
    } cases[] = {
        {"A\nB", {{0, "A"}, {1, "B"}}, 1, "B"},
        {"A\n\nB", {{0, "A"}, {2, "B"}}, 2, "B"},  // the empty line is only an advance
        {"A\n", {{0, "A"}}, 1, ""},
        {"", {}, 0, ""},
        {"\n\n", {}, 2, ""},
        {"A\r\nB", {{0, "A\r"}, {1, "B"}}, 1, "B"},    // the carriage return belongs to its line
        {std::string("A\0B", 3), {{0, "A"}}, 0, "A"},  // a line ends, for drawing, at a zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        wipe();
        bgiout << c.text;
        outstreamxy(10, 20);
        EXPECT_TRUE(bgiout.str().empty());
        for (int line = 0; line <= c.lastLine + 1; ++line) {
            const int top = 20 + line * lineHeight;
            Box expected;
            for (const auto& [number, text] : c.drawn)
                if (number == line)
                    expected = Box{10, top, 10 + textwidth(text.c_str()), top + lineHeight};
            EXPECT_EQ(cellsIn(top, top + lineHeight), expected) << "line " << line;
        }
        EXPECT_EQ(getx(), 10 + textwidth(c.lastText));
        EXPECT_EQ(gety(), 20 + c.lastLine * lineHeight);
        EXPECT_EQ(takeRepaints(), std::vector<std::string>(c.drawn.size(), "whole window"));
    }
}

TEST_F(TextStream, ADrawnStreamDrawsNothingMoreAndLaterWritesStartAfresh) {
    bgiout << "first";
    outstreamxy(10, 20);
    wipe();
    moveto(0, 0);
    outstreamxy(10, 20);
    EXPECT_EQ(cellsIn(0, kHeight), Box{});
    EXPECT_EQ(getx(), 10);
    EXPECT_EQ(gety(), 20);
    EXPECT_TRUE(takeRepaints().empty());

    bgiout << 42;
    EXPECT_EQ(bgiout.str(), "42");
}

TEST_F(TextStream, CentredLinesAreEachCentredOnX) {
    settextjustify(CENTER_TEXT, TOP_TEXT);
    bgiout << "AB\nABCDEF";
    outstreamxy(160, 20);
    const Box first = cellsIn(20, 20 + lineHeight);
    const Box second = cellsIn(20 + lineHeight, 20 + 2 * lineHeight);
    EXPECT_NEAR(first.left + first.right, 2 * 160, 1) << first;
    EXPECT_NEAR(second.left + second.right, 2 * 160, 1) << second;
    EXPECT_EQ(second.right - second.left, textwidth("ABCDEF"));
    EXPECT_EQ(getx(), 160);  // centred output leaves the position where the line started
    EXPECT_EQ(gety(), 20 + lineHeight);
}

TEST_F(TextStream, OutstreamContinuesWhereTheLastTextEnded) {
    moveto(5, 5);
    bgiout << "A";
    outstream();
    bgiout << "B" << 7;
    outstream(bgiout);
    const int width = textwidth("A") + textwidth("B7");
    EXPECT_EQ(cellsIn(0, kHeight), (Box{5, 5, 5 + width, 5 + lineHeight}));
    EXPECT_EQ(getx(), 5 + width);
    EXPECT_EQ(gety(), 5);
}

TEST_F(TextStream, AnyStreamCanBeDrawnAndOnlyItEmpties) {
    std::ostringstream own;
    own << "Z";
    bgiout << "kept";
    outstreamxy(50, 60, own);
    EXPECT_EQ(cellsIn(0, kHeight), (Box{50, 60, 50 + textwidth("Z"), 60 + lineHeight}));
    EXPECT_TRUE(own.str().empty());
    EXPECT_EQ(bgiout.str(), "kept");
    own << "Q";
    EXPECT_EQ(own.str(), "Q");
}

TEST_F(TextStream, TheLineAdvanceStopsAtTheEndOfTheCoordinateRange) {
    bgiout << "\n\n\n";
    outstreamxy(0, INT_MAX - lineHeight);
    EXPECT_EQ(gety(), INT_MAX);
}

TEST(TextStreamWithoutWindow, DrawingAStreamEndsTheProgram) {
    for (const auto& body : {+[] { outstreamxy(0, 0); }, +[] { outstream(); }}) {
        const ChildResult child = runInChild([body] {
            bgiout << "text";
            body();
        });
        EXPECT_TRUE(child.exited) << child.errorOutput;
        EXPECT_EQ(child.status, 1) << child.errorOutput;  // an error
        EXPECT_NE(child.errorOutput.find("no current window"), std::string::npos)
            << child.errorOutput;
    }
}

}  // namespace
}  // namespace drawing_test
