// Filled and outlined shapes of the raster engine: which pixels an ellipse, arc, pie, rectangle,
// polygon and rectangle fill cover, checked against the geometry they are defined by (pixel
// centres inside the inscribed ellipse, angles of pixel centres, top-left fill rule).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/gdi/objects.h"
#include "raster_page.h"

using namespace platform;

namespace {

constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF blue = RGB(0, 0, 255);
constexpr std::uint32_t redPixel = 0xFF0000;
constexpr std::uint32_t bluePixel = 0x0000FF;

// A page with no brush selected, so that shapes are outlines until a test picks one.
class Page : public raster_test::RasterPage {
public:
    Page(int width, int height) : RasterPage(width, height) {
        SelectObject(dc, GetStockObject(NULL_BRUSH));
    }

    void pen(int width, std::vector<DWORD> dashes = {16, 0}) {
        const LOGBRUSH brush{BS_SOLID, red, 0};
        select(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL,
                            DWORD(width), &brush, DWORD(dashes.size()), dashes.data()));
    }
    void noPen() { SelectObject(dc, GetStockObject(NULL_PEN)); }
    void brush(COLORREF color = blue) { select(CreateSolidBrush(color)); }
    bool is(int x, int y, std::uint32_t pixel) const {
        return x >= 0 && y >= 0 && x < width() && y < height() && at(x, y) == pixel;
    }
};

// Pixel (x, y) has its centre inside the ellipse inscribed in the box's outer edges: in half
// pixels, (2x + 1 - (l + r))^2 h^2 + (2y + 1 - (t + b))^2 w^2 < w^2 h^2, exactly in integers.
bool insideEllipse(const RECT& box, int x, int y) {
    const long long w = box.right - box.left, h = box.bottom - box.top;
    const long long dx = 2 * x + 1 - (box.left + box.right);
    const long long dy = 2 * y + 1 - (box.top + box.bottom);
    return dx * dx * h * h + dy * dy * w * w < w * w * h * h;
}

// Counter-clockwise screen angle of pixel (x, y)'s centre around the box's centre, in degrees.
double angleOf(const RECT& box, int x, int y) {
    const double dx = x + 0.5 - (box.left + box.right) / 2.0;
    const double dy = y + 0.5 - (box.top + box.bottom) / 2.0;
    const double degrees = std::atan2(-dy, dx) * 180 / std::numbers::pi;
    return degrees < 0 ? degrees + 360 : degrees;
}

// Whether an angle lies on the counter-clockwise sweep from `from` to `to` (degrees, 0..360).
bool onSweep(double angle, double from, double to) {
    const double sweep = std::fmod(to - from + 720, 360);
    return std::fmod(angle - from + 720, 360) <= sweep + 1e-9;
}

double angleOf(const RECT& box, POINT p) {
    const double degrees =
        std::atan2((box.top + box.bottom) / 2.0 - p.y, p.x - (box.left + box.right) / 2.0) * 180 /
        std::numbers::pi;
    return degrees < 0 ? degrees + 360 : degrees;
}

POINT radial(const RECT& box, double degrees) {
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double r = 1000;
    return {LONG(std::lround(cx + r * std::cos(degrees * std::numbers::pi / 180))),
            LONG(std::lround(cy - r * std::sin(degrees * std::numbers::pi / 180)))};
}

const RECT boxes[] = {{10, 10, 31, 31}, {10, 10, 30, 30}, {5, 12, 45, 23}, {20, 3, 29, 46},
                      {30, 30, 31, 40}, {44, 40, 4, 8},   {7, 7, 9, 9},    {3, 30, 58, 33}};

TEST(GdiShapes, EllipseFillCoversThePixelCentresInsideTheInscribedEllipse) {
    for (const RECT& b : boxes) {
        Page page(64, 50);
        page.noPen();
        page.brush();
        Ellipse(page.dc, b.left, b.top, b.right, b.bottom);
        const RECT ordered{std::min(b.left, b.right), std::min(b.top, b.bottom),
                           std::max(b.left, b.right), std::max(b.top, b.bottom)};
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                ASSERT_EQ(page.is(x, y, bluePixel), insideEllipse(ordered, x, y))
                    << "box " << b.left << "," << b.top << "," << b.right << "," << b.bottom
                    << " pixel " << x << "," << y;
            }
        }
    }
}

// Ellipses up to 2^15 pixels across, seen where their edges cross the page, keep exactly the
// pixel centres inside: their row ends come from square roots, so any rounding would show here.
TEST(GdiShapes, LargeEllipsesCoverExactlyThePixelCentresInside) {
    const RECT large[] = {{-32700, -40, 40, 90},        {10, -32743, 50, 25},
                          {-27284, -20460, 4716, 3540}, {-32738, 5, 30, 45},
                          {-20000, -9995, 40, 10045},   {3, -9000, 61, 9047},
                          {-27937, -27944, 4831, 4824}, {-32000, -15995, 40, 16045}};
    for (const RECT& b : large) {
        Page page(64, 50);
        page.noPen();
        page.brush();
        Ellipse(page.dc, b.left, b.top, b.right, b.bottom);
        int inside = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                inside += insideEllipse(b, x, y);
                ASSERT_EQ(page.is(x, y, bluePixel), insideEllipse(b, x, y))
                    << "box " << b.left << "," << b.top << "," << b.right << "," << b.bottom
                    << " pixel " << x << "," << y;
            }
        }
        EXPECT_GT(inside, 0) << "box " << b.left << "," << b.top;  // the edge is on the page
        EXPECT_LT(inside, page.width() * page.height()) << "box " << b.left << "," << b.top;
    }
}

// With a one-pixel pen the outline is the fill's border: outline pixels have a neighbour
// outside, brush pixels have none; the ring is closed and symmetric in both axes.
TEST(GdiShapes, OnePixelOutlineIsTheBorderOfTheFill) {
    for (const RECT& b : boxes) {
        Page page(64, 50);
        page.pen(1);
        page.brush();
        Ellipse(page.dc, b.left, b.top, b.right, b.bottom);
        const RECT o{std::min(b.left, b.right), std::min(b.top, b.bottom),
                     std::max(b.left, b.right), std::max(b.top, b.bottom)};
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const bool inside = insideEllipse(o, x, y);
                const bool edge =
                    inside && !(insideEllipse(o, x - 1, y) && insideEllipse(o, x + 1, y) &&
                                insideEllipse(o, x, y - 1) && insideEllipse(o, x, y + 1));
                ASSERT_EQ(page.is(x, y, redPixel), edge) << x << "," << y;
                ASSERT_EQ(page.is(x, y, bluePixel), inside && !edge) << x << "," << y;
                const int mx = o.left + o.right - 1 - x, my = o.top + o.bottom - 1 - y;
                if (page.at(x, y) != redPixel) continue;
                EXPECT_TRUE(page.is(mx, y, redPixel) && page.is(x, my, redPixel));
                int neighbours = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        neighbours += (dx || dy) && page.is(x + dx, y + dy, redPixel);
                if (o.right - o.left > 5 && o.bottom - o.top > 5) {  // not a sliver
                    EXPECT_GE(neighbours, 2) << b.left << "," << b.top << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(GdiShapes, OddCircleOutlineIsTheMidpointCircle) {
    Page page(24, 24);
    page.pen(1);
    Ellipse(page.dc, 0, 0, 21, 21);  // radius 10 around pixel (10, 10)
    // The octant from the top going right, as the midpoint algorithm steps it.
    const POINT octant[] = {{0, -10}, {1, -10}, {2, -10}, {3, -10},
                            {4, -9},  {5, -9},  {6, -8},  {7, -7}};
    int found = 0;
    for (int y = 0; y <= 10; ++y) {
        for (int x = 10; x < 21; ++x) {
            const int dx = x - 10, dy = y - 10;
            if (dx > -dy || page.at(x, y) != redPixel) continue;
            ++found;
            bool expected = false;
            for (const POINT& p : octant) expected |= p.x == dx && p.y == dy;
            EXPECT_TRUE(expected) << dx << "," << dy;
        }
    }
    EXPECT_EQ(found, 8);
}

// Arcs keep exactly the outline pixels whose centres lie on the counter-clockwise sweep; the
// radials' ends need not lie on the ellipse. Equal radials give the whole ellipse.
TEST(GdiShapes, ArcKeepsTheOutlinePixelsOnItsSweep) {
    const RECT box{10, 6, 51, 43};
    const double sweeps[][2] = {{0, 90},    {90, 0},  {45, 135}, {300, 60},
                                {180, 181}, {10, 10}, {270, 90}, {135, 134}};
    Page outline(64, 50);
    outline.pen(1);
    Ellipse(outline.dc, box.left, box.top, box.right, box.bottom);
    for (const auto& s : sweeps) {
        Page page(64, 50);
        page.pen(1);
        const POINT from = radial(box, s[0]), to = radial(box, s[1]);
        Arc(page.dc, box.left, box.top, box.right, box.bottom, from.x, from.y, to.x, to.y);
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 64; ++x) {
                const bool onOutline = outline.at(x, y) == redPixel;
                const bool full = s[0] == s[1];
                const bool expected =
                    onOutline &&
                    (full || onSweep(angleOf(box, x, y), angleOf(box, from), angleOf(box, to)));
                EXPECT_EQ(page.at(x, y) == redPixel, expected)
                    << s[0] << " to " << s[1] << " pixel " << x << "," << y;
            }
        }
    }
}

TEST(GdiShapes, QuarterArcOfTheLibrarysCircle) {
    // arc(100, 100, 0, 90, 10): box (90, 90, 110, 110) from (110, 100) to (100, 90).
    Page page(120, 120);
    page.pen(1);
    Arc(page.dc, 90, 90, 110, 110, 110, 100, 100, 90);
    int lit = 0;
    for (int y = 80; y < 120; ++y) {
        for (int x = 80; x < 120; ++x) {
            if (page.at(x, y) != redPixel) continue;
            ++lit;
            EXPECT_TRUE(x >= 100 && y <= 99) << x << "," << y;
        }
    }
    EXPECT_EQ(page.at(109, 99), redPixel);  // the arc reaches both ends of the quarter
    EXPECT_EQ(page.at(100, 90), redPixel);
    EXPECT_GT(lit, 10);
}

TEST(GdiShapes, PieFillsTheWedgeAndOutlinesItsBorder) {
    const RECT box{6, 4, 58, 46};
    const double sweeps[][2] = {{0, 90}, {30, 300}, {200, 250}, {90, 270}};
    for (const auto& s : sweeps) {
        Page page(64, 50);
        page.pen(1);
        page.brush();
        const POINT from = radial(box, s[0]), to = radial(box, s[1]);
        Pie(page.dc, box.left, box.top, box.right, box.bottom, from.x, from.y, to.x, to.y);
        auto inPie = [&](int x, int y) {
            return insideEllipse(box, x, y) &&
                   onSweep(angleOf(box, x, y), angleOf(box, from), angleOf(box, to));
        };
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 64; ++x) {
                const bool inside = inPie(x, y);
                const bool edge = inside && !(inPie(x - 1, y) && inPie(x + 1, y) &&
                                              inPie(x, y - 1) && inPie(x, y + 1));
                EXPECT_EQ(page.at(x, y) == redPixel, edge) << s[0] << " " << x << "," << y;
                EXPECT_EQ(page.at(x, y) == bluePixel, inside && !edge) << x << "," << y;
            }
        }
    }
}

TEST(GdiShapes, RectangleOutlinesItsBoxAndFillsTheInside) {
    for (const RECT& b : {RECT{10, 10, 20, 16}, RECT{20, 16, 10, 10}}) {
        Page page(32, 24);
        page.pen(1);
        page.brush();
        Rectangle(page.dc, b.left, b.top, b.right, b.bottom);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 32; ++x) {
                const bool inBox = x >= 10 && x < 20 && y >= 10 && y < 16;
                const bool edge = inBox && (x == 10 || x == 19 || y == 10 || y == 15);
                EXPECT_EQ(page.at(x, y), edge ? redPixel : inBox ? bluePixel : 0u) << x << "," << y;
            }
        }
    }
    // A three-pixel pen straddles the outermost pixels of the box; bevel joins cut its corners.
    Page wide(40, 30);
    wide.pen(3);
    wide.brush();
    Rectangle(wide.dc, 10, 10, 30, 20);
    EXPECT_EQ(wide.at(9, 10), redPixel);
    EXPECT_EQ(wide.at(10, 9), redPixel);
    EXPECT_EQ(wide.at(9, 9), 0u);
    EXPECT_EQ(wide.at(30, 19), redPixel);
    EXPECT_EQ(wide.at(30, 20), 0u);
    EXPECT_EQ(wide.at(8, 15), 0u);
    EXPECT_EQ(wide.at(31, 15), 0u);
    EXPECT_EQ(wide.at(11, 15), redPixel);
    EXPECT_EQ(wide.at(12, 15), bluePixel);
    EXPECT_EQ(wide.count(bluePixel), (30 - 10 - 4) * (20 - 10 - 4));
}

// Polygons fill pixel centres inside under the alternate rule, left and top edges inclusive:
// two triangles splitting a square cover it once between them.
TEST(GdiShapes, PolygonFillRuleSharesEdgesWithoutOverlap) {
    Page page(40, 40);
    page.noPen();
    page.brush();
    SetROP2(page.dc, R2_XORPEN);
    const POINT upper[] = {{10, 10}, {30, 10}, {30, 27}};
    const POINT lower[] = {{10, 10}, {30, 27}, {10, 27}};
    Polygon(page.dc, upper, 3);
    Polygon(page.dc, lower, 3);
    EXPECT_EQ(page.count(bluePixel), 20 * 17);
    for (int y = 10; y < 27; ++y)
        for (int x = 10; x < 30; ++x) EXPECT_EQ(page.at(x, y), bluePixel) << x << "," << y;

    // A pentagram's centre is wound twice: left empty under the alternate rule.
    Page star(64, 64);
    star.noPen();
    star.brush();
    const POINT points[] = {{32, 2}, {50, 58}, {3, 22}, {61, 22}, {14, 58}};
    Polygon(star.dc, points, 5);
    EXPECT_EQ(star.at(32, 32), 0u);
    EXPECT_EQ(star.at(32, 8), bluePixel);
    EXPECT_EQ(star.at(8, 23), bluePixel);
    EXPECT_FALSE(Polygon(star.dc, points, 1));
}

TEST(GdiShapes, FillRectPaintsRightAndBottomExclusive) {
    Page page(32, 32);
    HBRUSH brush = CreateSolidBrush(blue);
    const RECT rect{10, 10, 20, 20};
    EXPECT_EQ(FillRect(page.dc, &rect, brush), 1);
    EXPECT_EQ(page.count(bluePixel), 100);
    EXPECT_EQ(page.at(10, 10), bluePixel);
    EXPECT_EQ(page.at(19, 19), bluePixel);
    EXPECT_EQ(page.at(20, 19), 0u);

    const RECT reversed{20, 20, 10, 10};
    Page empty(32, 32);
    FillRect(empty.dc, &reversed, brush);
    EXPECT_EQ(empty.count(bluePixel), 0);

    // The viewport origin applies, and so does the exclusive-or mix.
    SetViewportOrgEx(page.dc, 5, 5, nullptr);
    SetROP2(page.dc, R2_XORPEN);
    FillRect(page.dc, &rect, brush);
    EXPECT_EQ(page.at(15, 15), 0u);
    EXPECT_EQ(page.at(24, 24), bluePixel);
    EXPECT_EQ(page.count(bluePixel), 100 - 25 + 75);
    DeleteObject(brush);
}

// A wide outline covers the one-pixel outline of the same box and stays within its reach.
TEST(GdiShapes, WideOutlineIsABandAroundTheCentreLine) {
    const RECT box{12, 8, 52, 44};
    Page thin(64, 52), wide(64, 52);
    thin.pen(1);
    wide.pen(5);
    Ellipse(thin.dc, box.left, box.top, box.right, box.bottom);
    Ellipse(wide.dc, box.left, box.top, box.right, box.bottom);
    const double a = (box.right - box.left - 1) / 2.0, b = (box.bottom - box.top - 1) / 2.0;
    const double cx = box.left + a, cy = box.top + b;
    for (int y = 0; y < 52; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (thin.at(x, y)) {
                EXPECT_EQ(wide.at(x, y), redPixel) << x << "," << y;
            }
            if (!wide.at(x, y)) continue;
            // Distance from the centre line, measured roughly through the scaled radius.
            const double r = std::hypot((x - cx) / a, (y - cy) / b);
            EXPECT_NEAR(r, 1.0, 4.0 / std::min(a, b)) << x << "," << y;
        }
    }
    // A dashed outline keeps near the centre line and leaves gaps.
    Page dashed(64, 52);
    dashed.pen(1, {3, 4});
    Ellipse(dashed.dc, box.left, box.top, box.right, box.bottom);
    const int lit = dashed.count(redPixel);
    EXPECT_GT(lit, thin.count(redPixel) / 3);
    EXPECT_LT(lit, thin.count(redPixel) * 4 / 5);
}

}  // namespace
