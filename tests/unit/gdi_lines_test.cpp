// Lines and polylines of the raster engine, checked pixel by pixel on a memory page: end points,
// Bresenham shape, clipping against an unclipped drawing, dash stepping, wide pens with square
// caps, exclusive-or drawing and the pens the layer refuses to make.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/objects.h"
#include "raster_page.h"

using namespace platform;

namespace {

constexpr COLORREF red = RGB(255, 0, 0);
constexpr std::uint32_t redPixel = 0xFF0000;
constexpr DWORD geometric = PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL;

class Page : public raster_test::RasterPage {
public:
    using RasterPage::RasterPage;

    // Selects a geometric pen of this width and dash array (solid when empty).
    void pen(int width, std::vector<DWORD> dashes = {}, COLORREF color = red) {
        const LOGBRUSH brush{BS_SOLID, color, 0};
        if (dashes.empty()) dashes = {16, 0};
        select(ExtCreatePen(geometric, DWORD(width), &brush, DWORD(dashes.size()), dashes.data()));
    }
    void line(int x0, int y0, int x1, int y1) {
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
    }
    // '#' where the pixel is not black, '.' where it is.
    std::string row(int y, int x0, int x1) const {
        std::string text;
        for (int x = x0; x < x1; ++x) text += at(x, y) ? '#' : '.';
        return text;
    }
    std::vector<std::uint32_t> pixels() const {
        std::vector<std::uint32_t> all;
        for (int y = 0; y < height(); ++y)
            all.insert(all.end(), bitmap->row(y), bitmap->row(y) + width());
        return all;
    }
    int lit() const {
        int count = 0;
        for (std::uint32_t p : pixels()) count += p != 0;
        return count;
    }
};

// A geometric pen's square cap, half a pixel long, covers the end point; a cosmetic pen stops
// before it, so that its polylines paint each corner once.
TEST(GdiLines, LineToEndPointFollowsThePensCapsAndMovesThePosition) {
    Page page(32, 16);
    page.pen(1);
    MoveToEx(page.dc, 2, 3, nullptr);
    EXPECT_TRUE(LineTo(page.dc, 10, 3));
    EXPECT_EQ(page.row(3, 0, 12), "..#########.");
    POINT position;
    GetCurrentPositionEx(page.dc, &position);
    EXPECT_EQ(position.x, 10);
    EXPECT_EQ(position.y, 3);

    SelectObject(page.dc, GetStockObject(WHITE_PEN));
    page.line(2, 5, 10, 5);
    EXPECT_EQ(page.row(5, 0, 12), "..########..");

    // A line of no length: a dot, a square for a wide pen, nothing for a cosmetic pen.
    page.line(20, 8, 20, 8);
    EXPECT_EQ(page.at(20, 8), 0u);
    page.pen(1);
    page.line(20, 8, 20, 8);
    EXPECT_EQ(page.row(8, 18, 23), "..#..");
    page.pen(3);
    page.line(25, 8, 25, 8);
    for (int y = 6; y <= 10; ++y)
        EXPECT_EQ(page.row(y, 23, 28), y == 6 || y == 10 ? "....." : ".###.");
}

// A polyline that ends where it began (the library's rectangle) paints that corner once.
TEST(GdiLines, ClosingPolylinePaintsEveryCornerOnce) {
    Page page(32, 24);
    page.pen(1);
    SetROP2(page.dc, R2_XORPEN);
    const POINT box[] = {{4, 4}, {20, 4}, {20, 15}, {4, 15}, {4, 4}};
    Polyline(page.dc, box, 5);
    EXPECT_EQ(page.lit(), 2 * (17 + 12) - 4);
    for (const POINT& corner : box) EXPECT_EQ(page.at(corner.x, corner.y), redPixel);
}

// Every direction: one pixel per step of the major axis, starting at the start point, never
// straying half a pixel from the ideal line, and eight-connected.
TEST(GdiLines, BresenhamShapeInEveryOctant) {
    const POINT ends[] = {{30, 3},   {30, 20},  {3, 20},  {-20, 20}, {-30, 2},
                          {-30, -9}, {-4, -20}, {5, -20}, {26, -13}, {20, 20}};
    for (const POINT& d : ends) {
        Page page(80, 60);
        page.pen(1);
        const int x0 = 40, y0 = 30;
        page.line(x0, y0, x0 + d.x, y0 + d.y);
        const int steps = std::max(std::abs(d.x), std::abs(d.y));
        EXPECT_EQ(page.lit(), steps + 1) << d.x << "," << d.y;
        EXPECT_EQ(page.at(x0, y0), redPixel);
        EXPECT_EQ(page.at(x0 + d.x, y0 + d.y), redPixel);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 80; ++x) {
                if (!page.at(x, y)) continue;
                // Distance along the minor axis from the ideal line.
                const double t =
                    std::abs(d.x) >= std::abs(d.y) ? double(x - x0) / d.x : double(y - y0) / d.y;
                const double stray =
                    std::abs(d.x) >= std::abs(d.y) ? y - (y0 + t * d.y) : x - (x0 + t * d.x);
                EXPECT_LE(std::abs(stray), 0.5) << d.x << "," << d.y << " at " << x << "," << y;
                EXPECT_TRUE(t >= 0 && t <= 1);
            }
        }
    }
}

// Clipping is solved before the walk; whatever it cuts away, the pixels inside the clip region
// must be exactly those an unclipped walk paints there.
TEST(GdiLines, ClippedWalkMatchesTheUnclippedOne) {
    const RECT clip{37, 41, 143, 117};
    const RECT lines[] = {{-50, 60, 230, 90},  {10, -100, 170, 260}, {190, 10, 0, 150},
                          {100, 200, 60, -40}, {37, 41, 143, 117},   {-80, -80, 250, 250},
                          {142, 0, 142, 190},  {0, 116, 200, 116},   {36, 40, 144, 118},
                          {200, 41, -10, 117}};
    for (const std::vector<DWORD>& dashes : {std::vector<DWORD>{}, {3, 4}, {0, 2, 5, 1}}) {
        for (const RECT& l : lines) {
            Page whole(200, 200), clipped(200, 200);
            whole.pen(1, dashes);
            clipped.pen(1, dashes);
            HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
            SelectClipRgn(clipped.dc, region);
            DeleteObject(region);
            whole.line(l.left, l.top, l.right, l.bottom);
            clipped.line(l.left, l.top, l.right, l.bottom);
            for (int y = 0; y < 200; ++y) {
                for (int x = 0; x < 200; ++x) {
                    const bool inside =
                        x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    ASSERT_EQ(clipped.at(x, y), inside ? whole.at(x, y) : 0u)
                        << "line " << l.left << "," << l.top << " - " << l.right << "," << l.bottom
                        << " dashes " << dashes.size() << " pixel " << x << "," << y;
                }
            }
        }
    }
}

// Pixel i of a walk with major extent A and minor extent B lies at minor offset
// floor((2iB + A) / 2A): long walks (which may be taken in pieces), clipped at every edge,
// dashed and exclusive-or'ed, paint exactly those pixels, each once.
TEST(GdiLines, LongWalksPaintTheClosedFormPixelsOnce) {
    const RECT lines[] = {{3, 5, 190, 71},     {190, 71, 3, 5},     {5, 3, 71, 190},
                          {71, 190, 5, 3},     {3, 190, 190, 3},    {190, 3, 3, 190},
                          {100, 4, 4, 101},    {2, 100, 197, 150},  {150, 2, 100, 197},
                          {-300, 40, 400, 57}, {20, -900, 29, 800}, {0, 0, 199, 199},
                          {10, 11, 199, 12},   {10, 10, 170, 10}};
    const RECT clips[] = {{0, 0, 200, 200}, {37, 41, 143, 117}};
    for (const std::vector<DWORD>& dashes : {std::vector<DWORD>{}, {5, 2}, {40, 30}}) {
        for (const RECT& clip : clips) {
            for (const RECT& l : lines) {
                Page page(200, 200);
                page.pen(1, dashes);
                SetROP2(page.dc, R2_XORPEN);
                HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
                SelectClipRgn(page.dc, region);
                DeleteObject(region);
                page.line(l.left, l.top, l.right, l.bottom);

                const long long dx = l.right - l.left, dy = l.bottom - l.top;
                const bool xMajor = std::llabs(dx) >= std::llabs(dy);
                const long long major = xMajor ? std::llabs(dx) : std::llabs(dy);
                const long long minor = xMajor ? std::llabs(dy) : std::llabs(dx);
                std::vector<std::uint32_t> expected(200 * 200, 0);
                for (long long i = 0; i <= major; ++i) {
                    if (!dashes.empty()) {
                        const long long period = dashes[0] + dashes[1];
                        if (i % period > dashes[0]) continue;  // a dash of d covers d + 1
                    }
                    const long long along = i * (xMajor ? (dx < 0 ? -1 : 1) : (dy < 0 ? -1 : 1));
                    const long long across = (2 * i * minor + major) / (2 * major) *
                                             (xMajor ? (dy < 0 ? -1 : 1) : (dx < 0 ? -1 : 1));
                    const long long x = l.left + (xMajor ? along : across);
                    const long long y = l.top + (xMajor ? across : along);
                    if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
                        expected[std::size_t(y * 200 + x)] = redPixel;
                }
                EXPECT_EQ(page.pixels(), expected)
                    << "line " << l.left << "," << l.top << " - " << l.right << "," << l.bottom
                    << " clip " << clip.left << " dashes " << dashes.size();
            }
        }
    }
}

TEST(GdiLines, LinesAcrossTheWholeIntRangeAreClippedExactly) {
    Page page(64, 48);
    page.pen(1);
    page.line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // exactly 45 degrees
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) EXPECT_EQ(page.at(x, y) != 0, x == y) << x << "," << y;
    }

    Page flat(64, 48);
    flat.pen(1);
    flat.line(INT_MIN, 0, INT_MAX, 48);  // rises 48 over 2^32: one row across the page
    int row = -1;
    for (int x = 0; x < 64; ++x) {
        int hits = 0;
        for (int y = 0; y < 48; ++y) {
            if (!flat.at(x, y)) continue;
            ++hits;
            if (row < 0) row = y;
            EXPECT_EQ(y, row);
        }
        EXPECT_EQ(hits, 1) << "column " << x;
    }
    EXPECT_NEAR(row, 24, 1);
}

TEST(GdiLines, ViewportOriginShiftsLogicalCoordinates) {
    Page page(40, 30);
    page.pen(1);
    SetViewportOrgEx(page.dc, 20, 10, nullptr);
    page.line(0, 0, 5, 0);
    EXPECT_EQ(page.row(10, 18, 27), "..######.");
    EXPECT_EQ(page.lit(), 6);
}

// A dash of d covers d + 1 pixels and a gap of g leaves g - 1, as square caps half a pixel long
// would; an odd array repeats with dash and gap swapped.
TEST(GdiLines, OnePixelDashesStepPixelByPixel) {
    struct Case {
        std::vector<DWORD> dashes;
        std::string pixels;
    } cases[] = {
        {{16, 0}, "################################"},
        {{3, 4}, "####...####...####...####...####"},
        {{0, 2}, "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#."},
        {{0, 16}, "#...............#..............."},
        {{1, 3, 1, 3}, "##..##..##..##..##..##..##..##.."},
        {{3}, "####..####..####..####..####..##"},
        {{15, 0}, "################################"},
        {{0, 15, 0, 0}, "#..............#..............#."},
    };
    for (const Case& c : cases) {
        Page page(40, 8);
        page.pen(1, c.dashes);
        page.line(0, 2, 32, 2);
        EXPECT_EQ(page.row(2, 0, 32), c.pixels) << c.dashes.size() << " entries";
        // Vertical and backwards walks step the same pattern from their own start.
        Page down(8, 40);
        down.pen(1, c.dashes);
        down.line(3, 0, 3, 32);
        std::string column;
        for (int y = 0; y < 32; ++y) column += down.at(3, y) ? '#' : '.';
        EXPECT_EQ(column, c.pixels);
    }
}

TEST(GdiLines, PolylineCarriesTheDashPhaseAcrossCorners) {
    Page page(20, 20);
    page.pen(1, {3, 4});
    const POINT path[] = {{0, 2}, {5, 2}, {5, 12}};
    EXPECT_TRUE(Polyline(page.dc, path, 3));
    // Pixels 0..4 along x, then 5.. down the column: on 4, off 3, on 4, ...
    EXPECT_EQ(page.row(2, 0, 6), "####..");
    std::string column;
    for (int y = 3; y < 12; ++y) column += page.at(5, y) ? '#' : '.';
    EXPECT_EQ(column, ".####...#");
    EXPECT_EQ(page.at(5, 12), redPixel);  // position 15: on again, and the cap reaches it
    EXPECT_FALSE(Polyline(page.dc, path, 1));
}

TEST(GdiLines, WidePensHaveSquareCapsHalfTheirWidthLong) {
    Page page(48, 40);
    page.pen(3);
    page.line(10, 20, 30, 20);
    EXPECT_EQ(page.row(18, 8, 33), std::string(25, '.'));
    for (int y = 19; y <= 21; ++y) EXPECT_EQ(page.row(y, 8, 33), "." + std::string(23, '#') + ".");
    EXPECT_EQ(page.row(22, 8, 33), std::string(25, '.'));

    Page even(48, 40);
    even.pen(4);
    even.line(20, 5, 20, 25);  // x in [18, 22), y in [3, 27)
    EXPECT_EQ(even.row(15, 16, 24), "..####..");
    EXPECT_EQ(even.row(3, 16, 24), "..####..");
    EXPECT_EQ(even.row(2, 16, 24), "........");
    EXPECT_EQ(even.row(26, 16, 24), "..####..");
    EXPECT_EQ(even.row(27, 16, 24), "........");
}

// A three-pixel dotted pen: each dash of 3 grows by the caps to 6 pixels, so a gap of 4 shows
// as one pixel.
TEST(GdiLines, WideDashesKeepTheirCaps) {
    Page page(60, 30);
    page.pen(3, {3, 4});
    page.line(10, 15, 40, 15);
    // The last dash is cut at the line's end and capped there.
    EXPECT_EQ(page.row(15, 8, 44), ".######.######.######.######.#####..");
    EXPECT_EQ(page.row(14, 8, 44), page.row(15, 8, 44));
    EXPECT_EQ(page.row(16, 8, 44), page.row(15, 8, 44));
    EXPECT_EQ(page.row(17, 8, 44), std::string(36, '.'));
}

// Each stroke paints a pixel once: exclusive-or onto black gives the pen's colour everywhere it
// draws (overlapping joins and caps would cancel to black), and the same stroke again restores.
TEST(GdiLines, ExclusiveOrPaintsEachPixelOnce) {
    // Obtuse corners, where even one-pixel segments share no pixel; and sharp turns, where wide
    // pieces overlap (a one-pixel pen would paint pixels next to such a corner twice).
    const std::vector<POINT> obtuse = {{5, 5}, {50, 8}, {58, 40}, {30, 50}, {8, 30}};
    const std::vector<POINT> zigzag = {{5, 5}, {50, 20}, {10, 30}, {55, 45}, {20, 50}, {22, 52}};
    struct Case {
        int width;
        std::vector<DWORD> dashes;
        const std::vector<POINT>& path;
    } cases[] = {{1, {}, obtuse}, {1, {2, 3}, obtuse}, {3, {}, zigzag},
                 {7, {}, zigzag}, {5, {9, 6}, zigzag}, {12, {0, 20}, zigzag}};
    for (const Case& c : cases) {
        Page copy(64, 56), xored(64, 56);
        copy.pen(c.width, c.dashes);
        xored.pen(c.width, c.dashes);
        SetROP2(xored.dc, R2_XORPEN);
        const int n = int(c.path.size());
        Polyline(copy.dc, c.path.data(), n);
        Polyline(xored.dc, c.path.data(), n);
        EXPECT_EQ(xored.pixels(), copy.pixels()) << "width " << c.width;
        EXPECT_GT(copy.lit(), 0);
        Polyline(xored.dc, c.path.data(), n);
        EXPECT_EQ(xored.lit(), 0) << "width " << c.width;
    }
}

TEST(GdiLines, PensTheLayerCannotDrawAreRefused) {
    const LOGBRUSH solid{BS_SOLID, red, 0};
    const LOGBRUSH hatched{BS_HATCHED, red, HS_CROSS};
    const DWORD dashes[17] = {3, 4, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4, 3};
    const DWORD zeros[2] = {0, 0};
    struct Case {
        const char* what;
        DWORD style;
        DWORD width;
        const LOGBRUSH* brush;
        DWORD count;
        const DWORD* array;
        bool made;
    } cases[] = {
        {"the library's pen", geometric, 3, &solid, 2, dashes, true},
        {"sixteen dashes", geometric, 1, &solid, 16, dashes, true},
        {"widest", geometric, DWORD(INT_MAX), &solid, 2, dashes, true},
        {"solid geometric", PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 5, &solid, 0, nullptr,
         true},
        {"cosmetic", PS_COSMETIC | PS_SOLID, 1, &solid, 0, nullptr, true},
        {"seventeen dashes", geometric, 1, &solid, 17, dashes, false},
        {"no dashes", geometric, 1, &solid, 0, nullptr, false},
        {"all dashes zero", geometric, 1, &solid, 2, zeros, false},
        {"negative width", geometric, DWORD(-1), &solid, 2, dashes, false},
        {"round caps", PS_GEOMETRIC | PS_USERSTYLE | PS_JOIN_BEVEL, 3, &solid, 2, dashes, false},
        {"wide cosmetic", PS_COSMETIC | PS_SOLID, 3, &solid, 0, nullptr, false},
        {"hatched brush", geometric, 3, &hatched, 2, dashes, false},
        {"no brush", geometric, 3, nullptr, 2, dashes, false},
    };
    for (const Case& c : cases) {
        HPEN pen = ExtCreatePen(c.style, c.width, c.brush, c.count, c.array);
        EXPECT_EQ(pen != nullptr, c.made) << c.what;
        if (pen) DeleteObject(pen);
    }
}

}  // namespace
