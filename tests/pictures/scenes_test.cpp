// Small drawing scenes, each a few calls of the public interface on a 160 x 120 headless window,
// compared pixel for pixel with its reference picture tests/pictures/scenes/<name>.png (text
// scenes with the tolerance on antialiased edges described at compare()). After a deliberate
// change to what the library draws, `./run pictures` remakes the references and lists the files
// that changed: look at each before committing it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "graphics.h"
#include "headless_windows.h"
#include "reference_pictures.h"

using namespace picture_test;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

const int kLineStyles[] = {SOLID_LINE, DOTTED_LINE, CENTER_LINE, DASHED_LINE, USERBIT_LINE};

// Each line style in a band of its own: a horizontal, a shallow, a steep and a vertical line,
// and a rectangle.
void lines(int thickness) {
    for (int i = 0; i < 5; ++i) {
        setcolor(LIGHTBLUE + i);
        setlinestyle(kLineStyles[i], 0xF0CC, thickness);
        const int y = 6 + i * 23;
        line(4, y, 60, y);
        line(4, y + 6, 60, y + 16);
        line(70, y, 82, y + 18);
        line(92, y, 92, y + 18);
        rectangle(104, y, 154, y + 16);
    }
}

void arcsAndEllipses() {
    setcolor(YELLOW);
    arc(28, 30, 0, 270, 20);
    setcolor(LIGHTCYAN);
    circle(80, 30, 22);
    setcolor(LIGHTGREEN);
    ellipse(130, 30, 45, 315, 25, 14);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    setcolor(LIGHTRED);
    arc(28, 88, 90, 360, 22);
    setcolor(LIGHTMAGENTA);
    ellipse(80, 88, 0, 360, 18, 26);
    setcolor(WHITE);
    ellipse(130, 88, 200, 100, 25, 12);  // from 200 degrees round past 360 to 100
}

void pieSlices() {
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, RED);
    pieslice(35, 32, 30, 300, 28);
    setfillstyle(SLASH_FILL, GREEN);
    sector(112, 32, 90, 225, 40, 24);
    setfillstyle(SOLID_FILL, BLUE);
    fillellipse(35, 90, 28, 18);
    setcolor(YELLOW);
    setfillstyle(INTERLEAVE_FILL, MAGENTA);
    sector(112, 90, 300, 60, 36, 24);  // across 0 degrees
}

void filledPolygons() {
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, BLUE);
    const int pentagon[] = {40, 6, 72, 30, 60, 68, 20, 68, 8, 30};
    fillpoly(5, pentagon);
    setfillstyle(SOLID_FILL, GREEN);
    const int arrow[] = {84, 20, 120, 20, 120, 6, 152, 38, 120, 70, 120, 56, 84, 56, 100, 38};
    fillpoly(8, arrow);
    setcolor(YELLOW);
    setfillstyle(SOLID_FILL, RED);
    const int star[] = {40, 74, 54, 116, 18, 90, 62, 90, 26, 116};  // its sides cross
    fillpoly(5, star);
    setcolor(LIGHTCYAN);
    const int zigzag[] = {84, 110, 96, 80, 108, 110, 120, 80, 132, 110, 152, 76};
    drawpoly(6, zigzag);  // open: drawpoly does not close it
}

// The twelve fill styles and a user pattern, over a background colour that the hatched ones
// show between their lines.
void fillPatterns() {
    setbkcolor(BLUE);
    cleardevice();
    const char pattern[8] = {char(0x81), 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, char(0x81)};
    for (int style = EMPTY_FILL; style <= USER_FILL; ++style) {
        const int left = 4 + style % 4 * 39, top = 4 + style / 4 * 29;
        if (style == USER_FILL)
            setfillpattern(pattern, LIGHTRED);
        else
            setfillstyle(style, YELLOW);
        bar(left, top, left + 35, top + 25);
    }
}

void floodFills() {
    setcolor(WHITE);
    rectangle(6, 6, 90, 70);
    circle(48, 38, 20);
    setfillstyle(SOLID_FILL, BLUE);
    floodfill(10, 10, WHITE);  // the ring between the rectangle and the circle
    setfillstyle(HATCH_FILL, YELLOW);
    floodfill(48, 38, WHITE);  // inside the circle
    // Only the border colour stops the fill: it paints over the red line inside the ellipse.
    setcolor(LIGHTGREEN);
    ellipse(124, 38, 0, 360, 30, 26);
    setcolor(RED);
    line(100, 38, 148, 38);
    setfillstyle(SOLID_FILL, CYAN);
    floodfill(124, 24, LIGHTGREEN);
    // Pixels touching only at corners hold the fill: a triangle with a diagonal side.
    setcolor(WHITE);
    line(6, 80, 46, 116);
    line(6, 80, 6, 116);
    line(6, 116, 46, 116);
    setfillstyle(SOLID_FILL, MAGENTA);
    floodfill(8, 110, WHITE);
}

void bars3d() {
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, BLUE);
    bar3d(10, 40, 40, 110, 10, 1);
    setfillstyle(LTSLASH_FILL, RED);
    bar3d(64, 60, 94, 110, 15, 0);  // without its top
    setcolor(YELLOW);
    setfillstyle(SOLID_FILL, GREEN);
    bar3d(118, 20, 148, 110, 0, 1);  // no depth
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(4, 4, 150, 10);
}

// A tile copied with getimage, put back with each operation over coloured stripes.
void putImages() {
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, 23, 23);
    setcolor(YELLOW);
    circle(12, 12, 9);
    line(0, 0, 23, 23);
    std::vector<unsigned char> tile(imagesize(0, 0, 23, 23));
    getimage(0, 0, 23, 23, tile.data());
    const int stripes[] = {RED, GREEN, WHITE, LIGHTCYAN};
    for (int x = 0; x < kWidth; x += 8) {
        setfillstyle(SOLID_FILL, stripes[x / 8 % 4]);
        bar(x, 40, x + 7, 119);
    }
    for (int op = COPY_PUT; op <= NOT_PUT; ++op)
        putimage(4 + op * 31, op % 2 ? 80 : 50, tile.data(), op);
}

void viewportClipping() {
    setcolor(DARKGRAY);
    rectangle(29, 19, 131, 101);  // just outside the viewport
    setviewport(30, 20, 130, 100, CLIP_ON);
    setbkcolor(BLUE);
    clearviewport();
    setcolor(YELLOW);
    line(-20, -10, 120, 90);
    circle(50, 40, 50);
    setfillstyle(SOLID_FILL, RED);
    bar(80, 60, 140, 120);
    fillellipse(0, 0, 20, 15);
    // Without clipping only the origin moves: the line runs past the viewport's edges.
    setviewport(100, 8, 120, 14, CLIP_OFF);
    setcolor(LIGHTGREEN);
    line(-90, 0, 50, 0);
}

// The bitmap font, the default, at two sizes, turned upwards and justified about a point.
void bitmapText() {
    setcolor(WHITE);
    outtextxy(4, 4, "Korvex 0123");
    setcolor(YELLOW);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    outtextxy(4, 18, "Big");
    setcolor(LIGHTGREEN);
    settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    outtextxy(150, 110, "Up");
    setcolor(LIGHTCYAN);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    outtextxy(70, 70, "centred");
    settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
    outtextxy(140, 110, "right");
    putpixel(70, 70, LIGHTRED);
    putpixel(140, 110, LIGHTRED);
}

// Stroked fonts: several faces and sizes, a user size, and text running upwards.
void strokedText() {
    setcolor(WHITE);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 2);
    outtextxy(4, 2, "Triplex");
    setcolor(YELLOW);
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 1);
    outtextxy(4, 34, "Sans serif");
    setcolor(LIGHTGREEN);
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    outtextxy(4, 56, "Small font");
    setcolor(LIGHTCYAN);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, USER_CHAR_SIZE);
    setusercharsize(3, 2, 1, 1);
    outtextxy(4, 76, "Wide");
    setcolor(LIGHTMAGENTA);
    settextstyle(SIMPLEX_FONT, VERT_DIR, 1);
    settextjustify(LEFT_TEXT, BOTTOM_TEXT);
    outtextxy(150, 116, "Upwards");
}

struct Scene {
    const char* name;
    Match match;
    std::function<void()> draw;
};

const Scene kScenes[] = {
    {"lines_thin", Match::Exact, [] { lines(NORM_WIDTH); }},
    {"lines_thick", Match::Exact, [] { lines(THICK_WIDTH); }},
    {"arcs_and_ellipses", Match::Exact, arcsAndEllipses},
    {"pie_slices", Match::Exact, pieSlices},
    {"filled_polygons", Match::Exact, filledPolygons},
    {"fill_patterns", Match::Exact, fillPatterns},
    {"flood_fills", Match::Exact, floodFills},
    {"bars_3d", Match::Exact, bars3d},
    {"put_images", Match::Exact, putImages},
    {"viewport_clipping", Match::Exact, viewportClipping},
    {"bitmap_text", Match::TextEdges, bitmapText},
    {"stroked_text", Match::TextEdges, strokedText},
};

// Names the case in gtest's messages.
void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.name;
}

class SceneTest : public ::testing::TestWithParam<Scene> {
protected:
    void SetUp() override { ASSERT_GE(initwindow(kWidth, kHeight, "scene"), 0); }
    void TearDown() override { closegraph(ALL_WINDOWS); }
};

TEST_P(SceneTest, MatchesItsReferencePicture) {
    GetParam().draw();
    Picture drawn(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) drawn.at(x, y) = pagePixel(getactivepage(), x, y);
    EXPECT_TRUE(
        matchesReference(std::string("scenes/") + GetParam().name, drawn, GetParam().match));
}

INSTANTIATE_TEST_SUITE_P(Pictures, SceneTest, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
