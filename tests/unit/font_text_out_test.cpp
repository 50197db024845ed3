// Text output on a 32-bit memory page: where the character cell lands for each alignment and
// angle, how the current position moves, what the background mode fills, which colours glyph
// pixels take, and that nothing outside the page or the clip region changes. Glyph shapes depend
// on the installed fonts, so ink is checked by position and colour; the cell is exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/font/font.h"
#include "platform/font/font_object.h"
#include "raster_page.h"

using namespace platform;

namespace {

// Red ink, blue background and green paper differ in every channel, so each box search below can
// match only its own colour.
constexpr COLORREF kInk = RGB(255, 0, 0);
constexpr COLORREF kBackground = RGB(0, 0, 255);
constexpr std::uint32_t kPaper = 0x00FF00;  // what the page holds before any text
// Pixels are compared against toPixel's result for each COLORREF, not against the COLORREF itself.
constexpr std::uint32_t kInkPixel = toPixel(kInk);
constexpr std::uint32_t kBackgroundPixel = toPixel(kBackground);

// A half-open rectangle that starts inverted, with left at INT_MAX and right at INT_MIN. It stays
// empty until boxOf widens it with the first matching pixel.
struct Box {
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;  // exclusive
    int bottom = INT_MIN;
    bool empty() const { return right <= left; }
    // Defaulted equality lets EXPECT_EQ compare whole boxes.
    bool operator==(const Box&) const = default;
};

// Lets gtest print boxes in failure messages. An empty box prints as (empty) rather than as its
// sentinel limits.
std::ostream& operator<<(std::ostream& out, const Box& box) {
    if (box.empty()) return out << "(empty)";
    return out << "[" << box.left << ", " << box.right << ") x [" << box.top << ", " << box.bottom
               << ")";
}

// Escapement is also passed as the orientation, so each glyph's angle matches the run's.
HFONT makeFont(const char* face, int height, int escapement = 0, int weight = FW_NORMAL,
               DWORD italic = 0, DWORD underline = 0, DWORD strikeOut = 0) {
    return CreateFontA(height, 0, escapement, escapement, weight, italic, underline, strikeOut,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH, face);
}

// A page of paper with red text on a blue background, 24-pixel Arial selected.
class TextPage : public ::testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    // The asserts stop a test before it can draw on a missing DC or page.
    void SetUp() override {
        ASSERT_NE(dc_, nullptr);
        ASSERT_NE(page_.bitmap, nullptr);
        clear();
        SetTextColor(dc_, kInk);
        SetBkColor(dc_, kBackground);
        select(makeFont("Arial", 24));
    }

    // The first font's predecessor is selected back before the fonts are deleted, since a selected
    // font cannot be deleted.
    void TearDown() override {
        SelectObject(dc_, originalFont_);
        for (HFONT font : fonts_) EXPECT_TRUE(DeleteObject(font));
    }

    void clear() { page_.fill(kPaper); }

    // Only the first selection's previous object is remembered; later selections return fonts that
    // fonts_ already tracks.
    HFONT select(HFONT font) {
        EXPECT_NE(font, nullptr);
        fonts_.push_back(font);
        HGDIOBJ previous = SelectObject(dc_, font);
        if (!originalFont_) originalFont_ = previous;
        return font;
    }

    void draw(int x, int y, const std::string& text) {
        ASSERT_TRUE(TextOutA(dc_, x, y, text.c_str(), int(text.size())));
    }

    SIZE extent(const std::string& text) {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32A(dc_, text.c_str(), int(text.size()), &size));
        return size;
    }

    std::uint32_t pixel(int x, int y) const { return page_.at(x, y); }

    // Scans every page pixel and returns the smallest half-open box holding all matching pixels. A
    // single match at (5, 7), for example, gives [5, 6) x [7, 8).
    template <typename Predicate>
    Box boxOf(Predicate wanted) const {
        Box box;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (!wanted(pixel(x, y))) continue;
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
        }
        return box;
    }
    // Every pixel that differs from the paper, whatever colour it took.
    Box changed() const {
        return boxOf([](std::uint32_t p) { return p != kPaper; });
    }
    // Only pixels of exactly the background colour, so blended pixels do not widen the box. The
    // opaque tests rely on the cell's outermost rows and columns each holding some pure background
    // pixel.
    Box cell() const {
        return boxOf([](std::uint32_t p) { return p == kBackgroundPixel; });
    }
    // Only pixels of exactly the ink colour, as where a glyph's coverage is full.
    Box ink() const {
        return boxOf([](std::uint32_t p) { return p == kInkPixel; });
    }

    // page_ is declared before dc_, so it is constructed first and dc_ can be taken from it.
    raster_test::RasterPage page_{kWidth, kHeight};
    const HDC dc_ = page_.dc;
    HGDIOBJ originalFont_ = nullptr;
    std::vector<HFONT> fonts_;
};

// A pixel on the straight line between two colours, channel by channel.
bool between(std::uint32_t p, std::uint32_t a, std::uint32_t b) {
    // Checks the three 8-bit channels at shifts 0, 8 and 16 and ignores the top byte. Where one
    // colour holds 255 and the other 0, any value passes; where both hold 0, the channel must stay
    // 0.
    for (int shift : {0, 8, 16}) {
        const int c = int(p >> shift & 0xFF), ca = int(a >> shift & 0xFF),
                  cb = int(b >> shift & 0xFF);
        if (c < std::min(ca, cb) || c > std::max(ca, cb)) return false;
    }
    return true;
}

TEST_F(TextPage, OpaqueTextFillsExactlyTheCellAndBlendsAgainstIt) {
    const SIZE size = extent("Hello");
    draw(10, 20, "Hello");
    // Opaque text must fill exactly the cell: it starts at the reference point, is sized by
    // GetTextExtentPoint32A, and nothing beyond it changes.
    const Box expected{10, 20, 10 + size.cx, 20 + size.cy};
    EXPECT_EQ(changed(), expected);
    EXPECT_EQ(cell(), expected);
    // Every pixel in the cell must be a blend of ink and background only, so no paper shows
    // through.
    for (int y = expected.top; y < expected.bottom; ++y)
        for (int x = expected.left; x < expected.right; ++x)
            ASSERT_TRUE(between(pixel(x, y), kInkPixel, kBackgroundPixel)) << x << "," << y;
    EXPECT_FALSE(ink().empty());
}

TEST_F(TextPage, TransparentTextLeavesTheBackgroundAndBlendsAgainstThePage) {
    SetBkMode(dc_, TRANSPARENT);
    draw(10, 20, "Hello");
    // No pixel holds the pure background colour, so transparent mode filled nothing.
    EXPECT_TRUE(cell().empty());
    const Box drawn = changed();
    ASSERT_FALSE(drawn.empty());
    EXPECT_FALSE(ink().empty());
    for (int y = drawn.top; y < drawn.bottom; ++y)
        for (int x = drawn.left; x < drawn.right; ++x)
            ASSERT_TRUE(between(pixel(x, y), kInkPixel, kPaper)) << x << "," << y;
    // The ink stays within the cell, which starts at the reference point.
    EXPECT_GE(drawn.left, 10);
    EXPECT_GE(drawn.top, 20);
    EXPECT_LE(drawn.bottom, 20 + extent("Hello").cy);
}

TEST_F(TextPage, AlignmentPlacesTheCellAroundTheReferencePoint) {
    const SIZE size = extent("Hi");
    // The font selected in SetUp, Arial 24, is last in fonts_. Its ascent is the distance from the
    // cell top down to the baseline.
    const int ascent = fonts_.back()->metrics().ascent;
    // Offsets of the cell's top-left corner from the reference point. Centring uses integer
    // halves, so a width of 21 moves the left edge 10 pixels left; baseline alignment lifts the
    // cell by the ascent.
    const struct {
        UINT align;
        int left;
        int top;
    } cases[] = {
        {TA_LEFT | TA_TOP, 0, 0},
        {TA_CENTER | TA_TOP, -(size.cx / 2), 0},
        {TA_RIGHT | TA_TOP, -size.cx, 0},
        {TA_LEFT | TA_BASELINE, 0, -ascent},
        {TA_CENTER | TA_BASELINE, -(size.cx / 2), -ascent},
        {TA_RIGHT | TA_BOTTOM, -size.cx, -size.cy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        // Each case starts on a clean page, so cell() sees only this case's text.
        clear();
        SetTextAlign(dc_, c.align);
        draw(200, 100, "Hi");
        const Box expected{200 + c.left, 100 + c.top, 200 + c.left + size.cx,
                           100 + c.top + size.cy};
        EXPECT_EQ(cell(), expected);
        // SetTextAlign keeps the flags exactly as given.
        EXPECT_EQ(GetTextAlign(dc_), c.align);
    }
}

TEST_F(TextPage, UpdatePositionContinuesTheRunAndIgnoresTheCoordinates) {
    SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_UPDATECP);
    MoveToEx(dc_, 10, 10, nullptr);
    // The coordinates (300, 200) are ignored. The run starts at the position set by MoveToEx, and
    // the position then advances by the run's width while y stays put.
    draw(300, 200, "AB");
    POINT position{};
    GetCurrentPositionEx(dc_, &position);
    EXPECT_EQ(position.x, 10 + extent("AB").cx);
    EXPECT_EQ(position.y, 10);

    draw(0, 0, "C");
    GetCurrentPositionEx(dc_, &position);
    EXPECT_EQ(position.x, 10 + extent("ABC").cx);
    // Both runs join into one cell, from x 10 to the end of ABC and one text line tall.
    EXPECT_EQ(cell(), (Box{10, 10, 10 + extent("ABC").cx, 10 + extent("C").cy}));

    draw(0, 0, "");  // nothing to draw, nowhere to go
    GetCurrentPositionEx(dc_, &position);
    EXPECT_EQ(position.x, 10 + extent("ABC").cx);
}

TEST_F(TextPage, UpdatePositionWithRightOrCentreAlignment) {
    const LONG width = extent("abc").cx;
    // The expected cell left edge and position after drawing at current position 200. Right
    // alignment ends the cell at the position and moves the position back to the cell's start;
    // centring leaves the position where it was. With a width of 30, right gives 170 for both, and
    // centre gives a cell at 185 and a position of 200.
    const struct {
        UINT align;
        LONG cellLeft;
        LONG positionAfter;
    } cases[] = {
        {TA_RIGHT, 200 - width, 200 - width},
        {TA_CENTER, 200 - width / 2, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        clear();
        SetTextAlign(dc_, c.align | TA_TOP | TA_UPDATECP);
        MoveToEx(dc_, 200, 50, nullptr);
        draw(0, 0, "abc");
        POINT position{};
        GetCurrentPositionEx(dc_, &position);
        EXPECT_EQ(position.x, c.positionAfter);
        EXPECT_EQ(position.y, 50);
        EXPECT_EQ(cell().left, c.cellLeft);
    }
}

TEST_F(TextPage, EscapementNinetyReadsUpwards) {
    // Escapement is in tenths of a degree, so 900 turns the run a quarter turn.
    select(makeFont("Arial", 24, 900));
    const SIZE size = extent("Hello");
    SetBkMode(dc_, TRANSPARENT);
    draw(100, 250, "Hello");
    const Box drawn = changed();
    // Upright, Hello is wider than tall; turned, its ink box must be more than twice as tall as it
    // is wide.
    EXPECT_GT(drawn.bottom - drawn.top, 2 * (drawn.right - drawn.left));

    // Opaque, the cell is the horizontal one turned about the reference point: its top edge
    // (the ascent side) faces left and the run goes up from y = 250.
    clear();
    SetBkMode(dc_, OPAQUE);
    SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_UPDATECP);
    MoveToEx(dc_, 100, 250, nullptr);
    draw(0, 0, "Hello");
    EXPECT_EQ(cell(), (Box{100, 250 - size.cx, 100 + size.cy, 250}));
    POINT position{};
    GetCurrentPositionEx(dc_, &position);
    EXPECT_EQ(position.x, 100);
    // The position moves up by the run's width and keeps its x.
    EXPECT_EQ(position.y, 250 - size.cx);

    // Right and bottom, as the library sets for vertical left- and top-justified text: the run
    // ends at the reference point's y and its cell lies to the left of its x.
    clear();
    SetTextAlign(dc_, TA_RIGHT | TA_BOTTOM);
    draw(100, 50, "Hello");
    EXPECT_EQ(cell(), (Box{100 - size.cy, 50, 100, 50 + size.cx}));
}

TEST_F(TextPage, OtherAnglesTurnTheRun) {
    // 1800 tenths is half a turn, so the run goes left from the reference point and its glyphs
    // hang above it.
    select(makeFont("Arial", 24, 1800));
    SetBkMode(dc_, TRANSPARENT);
    draw(300, 100, "Hello");
    const Box upsideDown = changed();
    EXPECT_LE(upsideDown.right, 301);
    // The one-pixel slack on right and bottom lets the reference point's own column and row take
    // ink.
    EXPECT_LE(upsideDown.bottom, 101);

    clear();
    select(makeFont("Arial", 24, 450));
    const SIZE size = extent("Hello");
    draw(100, 250, "Hello");
    const Box diagonal = changed();
    // At 45 degrees the ink box is roughly square: its width and height may differ by at most the
    // cell height.
    EXPECT_NEAR(diagonal.right - diagonal.left, diagonal.bottom - diagonal.top, size.cy);
    // A 45-degree run spans about 0.71 of its length horizontally, which is more than half of cx.
    EXPECT_GT(diagonal.right - diagonal.left, size.cx / 2);

    // Opaque, the cell is the upright one turned by 45 degrees about its top-left corner, the
    // reference point: pixels clearly inside it are filled, pixels clearly outside untouched.
    clear();
    SetBkMode(dc_, OPAQUE);
    draw(100, 250, "Hello");
    const double c = std::sqrt(0.5);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double dx = x + 0.5 - 100, dy = y + 0.5 - 250;
            // Rotates the pixel centre into run coordinates: along runs up and to the right and
            // across down and to the right, since page y grows downward. inside is the distance to
            // the nearest cell edge, and pixels within one pixel of an edge are skipped because
            // anti-aliasing fills them only partly. For example, pixel (110, 240) has dx 10.5 and
            // dy -9.5, so along is about 14.1 and across about 0.71; it lies in the skipped band.
            const double along = dx * c - dy * c, across = dx * c + dy * c;
            const double inside = std::min({along, size.cx - along, across, size.cy - across});
            if (inside > 1) {
                ASSERT_TRUE(between(pixel(x, y), kInkPixel, kBackgroundPixel)) << x << "," << y;
            } else if (inside < -1) {
                ASSERT_EQ(pixel(x, y), kPaper) << x << "," << y;
            }
        }
    }
}

TEST_F(TextPage, ViewportOriginShiftsTheText) {
    SetViewportOrgEx(dc_, 30, 40, nullptr);
    draw(5, 6, "Hi");
    // The viewport origin (30, 40) is added to the logical point (5, 6).
    EXPECT_EQ(cell().left, 35);
    EXPECT_EQ(cell().top, 46);
}

TEST_F(TextPage, NothingChangesOutsideTheClipRegion) {
    HRGN clip = CreateRectRgn(30, 25, 60, 35);
    SelectClipRgn(dc_, clip);
    // In opaque mode the cell of Hello world, starting at (10, 20) and 24 pixels tall, covers the
    // whole clip rectangle. Every pixel inside the clip therefore changes, and the changed box
    // equals the clip exactly.
    draw(10, 20, "Hello world");
    const Box drawn = changed();
    EXPECT_EQ(drawn, (Box{30, 25, 60, 35}));
    SelectClipRgn(dc_, nullptr);
    DeleteObject(clip);
}

TEST_F(TextPage, TextPartlyOrWhollyOffThePageIsTrimmed) {
    const SIZE size = extent("Hello");
    // Half the cell lies off the top-left corner. A 51 by 27 cell would start at (-25, -13) and
    // show [0, 26) x [0, 14): each size minus its integer half.
    draw(-size.cx / 2, -size.cy / 2, "Hello");
    EXPECT_EQ(changed(), (Box{0, 0, size.cx - size.cx / 2, size.cy - size.cy / 2}));

    clear();
    draw(kWidth - 5, kHeight - 5, "Hello");
    // Only the 5 by 5 corner that stays on the page changes.
    EXPECT_EQ(changed(), (Box{kWidth - 5, kHeight - 5, kWidth, kHeight}));

    clear();
    // Extreme reference points, combined with alignments that subtract the width or the ascent,
    // must not wrap round onto the page. All twelve draws must leave the page untouched.
    for (const POINT far : {POINT{INT_MIN, INT_MIN}, POINT{INT_MAX, INT_MAX},
                            POINT{INT_MAX - 10, 0}, POINT{0, INT_MIN + 3}}) {
        for (UINT align : {TA_LEFT | TA_TOP, TA_RIGHT | TA_BOTTOM, TA_CENTER | TA_BASELINE}) {
            SetTextAlign(dc_, align);
            draw(far.x, far.y, "Hello");
        }
    }
    EXPECT_TRUE(changed().empty());
}

TEST_F(TextPage, EachPixelMixesInkAndPageByTheGlyphsCoverage) {
    const COLORREF orange = RGB(255, 128, 0);
    SetTextColor(dc_, orange);
    SetBkMode(dc_, TRANSPARENT);
    // With baseline alignment, the glyph's top row lands at 40 - glyph.top and its first column at
    // 20 + glyph.left.
    SetTextAlign(dc_, TA_LEFT | TA_BASELINE);
    draw(20, 40, "g");

    Font* font = fonts_.back();
    // The glyph and its coverage array are read with the font's mutex held.
    std::lock_guard lock(font->mutex());
    const Glyph& glyph = font->glyph('g');
    ASSERT_GT(glyph.width * glyph.height, 0);
    const std::uint8_t* coverage = font->coverage(glyph);
    const std::uint32_t inkPixel = toPixel(orange);
    for (int row = 0; row < glyph.height; ++row) {
        for (int column = 0; column < glyph.width; ++column) {
            // Coverage holds one byte per pixel, row by row, glyph.width bytes to a row.
            const int alpha = coverage[row * glyph.width + column];
            const std::uint32_t p = pixel(20 + glyph.left + column, 40 - glyph.top + row);
            for (int shift : {0, 8, 16}) {
                // The rounded blend of ink and paper by coverage. For a channel with ink 255,
                // paper 0 and coverage 128, this is (32640 + 127) / 255 = 128; the drawn value may
                // differ by 1.
                const int expected = ((inkPixel >> shift & 0xFF) * alpha +
                                      (kPaper >> shift & 0xFF) * (255 - alpha) + 127) /
                                     255;
                ASSERT_NEAR(int(p >> shift & 0xFF), expected, 1) << column << "," << row;
            }
        }
    }
    const Box drawn = changed();
    // Columns with no coverage keep the paper, so the changed box may be narrower than the glyph;
    // its top and bottom must still match the glyph's rows.
    EXPECT_GE(drawn.left, 20 + glyph.left);
    EXPECT_LE(drawn.right, 20 + glyph.left + glyph.width);
    EXPECT_EQ(drawn.top, 40 - glyph.top);
    EXPECT_EQ(drawn.bottom, 40 - glyph.top + glyph.height);
}

TEST_F(TextPage, GlyphsTakeTheTextColourAndLatin1LettersDrawTheirOwn) {
    SetBkMode(dc_, TRANSPARENT);
    draw(10, 10, "E");
    const Box plain = changed();
    EXPECT_FALSE(ink().empty());
    clear();
    draw(10, 10, "\xC9");  // the same letter under an acute accent
    const Box accented = changed();
    // The accent raises the top of the ink, while the letter's foot stays on the same row.
    EXPECT_LT(accented.top, plain.top);
    EXPECT_EQ(accented.bottom, plain.bottom);
}

TEST_F(TextPage, ItalicLeansAndBoldInksMore) {
    // Counts every pixel that differs from the paper, blended edges included.
    auto inkCount = [this] {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) count += pixel(x, y) != kPaper;
        return count;
    };
    SetBkMode(dc_, TRANSPARENT);
    draw(10, 10, "Mississippi");
    const int regular = inkCount();
    clear();
    select(makeFont("Arial", 24, 0, FW_BOLD));
    draw(10, 10, "Mississippi");
    // For the same text, bold must change more than a quarter more pixels than regular.
    EXPECT_GT(inkCount(), regular * 5 / 4);

    // The top of an italic I lies to the right of its foot, whichever way the face makes it.
    for (const char* face : {"Arial", "Courier New", "Console"}) {
        SCOPED_TRACE(face);
        clear();
        // The fifth argument sets italic.
        select(makeFont(face, 48, 0, FW_NORMAL, 1));
        draw(10, 10, "I");
        const Box drawn = changed();
        // The weighted mean x of one row, weighting each pixel by 255 minus its green. The paper's
        // green is 255 and the red ink's is 0, so an untouched pixel weighs nothing and full ink
        // weighs 255.
        auto rowCentre = [&](int y) {
            double sum = 0, weight = 0;
            for (int x = drawn.left; x < drawn.right; ++x) {
                const double coverage = 255 - (pixel(x, y) >> 8 & 0xFF);  // green falls with ink
                sum += coverage * x;
                weight += coverage;
            }
            return sum / weight;
        };
        // Rows two in from the top and three up from the bottom keep clear of the faint edge rows.
        // The top row's centre must lie more than 3 pixels right of the foot's.
        EXPECT_GT(rowCentre(drawn.top + 2), rowCentre(drawn.bottom - 3) + 3);
    }
}

TEST_F(TextPage, UnderlineAndStrikeOutRunTheFullWidth) {
    SetBkMode(dc_, TRANSPARENT);
    const struct {
        DWORD underline;
        DWORD strikeOut;
    } cases[] = {{1, 0}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.underline);
        clear();
        HFONT font = select(makeFont("Arial", 24, 0, FW_NORMAL, 0, c.underline, c.strikeOut));
        const FontMetrics& metrics = font->metrics();
        // The cell top is at y 10, so the baseline is 10 plus the ascent. The underline sits
        // underlinePosition below the baseline and the strike-out strikeOutPosition above it.
        const int baseline = 10 + metrics.ascent;
        const int row = c.underline ? baseline + metrics.underlinePosition
                                    : baseline - metrics.strikeOutPosition;
        draw(10, 10, "a b");
        const LONG width = extent("a b").cx;
        // Every pixel of that row across the measured run, the space included, must be full ink.
        for (int x = 10; x < 10 + width; ++x) ASSERT_EQ(pixel(x, row), kInkPixel) << x;
        EXPECT_EQ(pixel(9, row), kPaper);
        EXPECT_EQ(pixel(10 + width, row), kPaper);
    }
}

TEST_F(TextPage, MonochromePagesHoldOnlyBlackAndWhite) {
    // A 64 by 32 bitmap with one plane and one bit per pixel, created without initial bits.
    HBITMAP mono = CreateBitmap(64, 32, 1, 1, nullptr);
    ASSERT_NE(mono, nullptr);
    SelectObject(dc_, mono);
    SetTextColor(dc_, RGB(255, 255, 255));
    SetBkColor(dc_, RGB(40, 40, 40));
    draw(2, 2, "Hi");
    int white = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const std::uint32_t p = mono->row(y)[x];
            // The grey background and the blended glyph edges must each be forced to black or
            // white.
            ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << x << "," << y;
            white += p == 0xFFFFFF;
        }
    }
    // White text must leave a real number of white pixels rather than vanish in the reduction.
    EXPECT_GT(white, 10);
    // The page bitmap is selected back before the one-bit bitmap is deleted.
    SelectObject(dc_, page_.bitmap);
    DeleteObject(mono);
}

TEST_F(TextPage, BadArgumentsDrawNothing) {
    EXPECT_FALSE(TextOutA(nullptr, 0, 0, "A", 1));
    EXPECT_FALSE(TextOutA(dc_, 0, 0, "A", -1));
    EXPECT_FALSE(TextOutA(dc_, 0, 0, nullptr, 1));
    // A null string is accepted when the count is zero.
    EXPECT_TRUE(TextOutA(dc_, 0, 0, nullptr, 0));
    // None of the calls above changed a pixel.
    EXPECT_TRUE(changed().empty());
    // On a null DC, both alignment calls return GDI_ERROR.
    EXPECT_EQ(SetTextAlign(nullptr, TA_CENTER), GDI_ERROR);
    EXPECT_EQ(GetTextAlign(nullptr), GDI_ERROR);
}

// Threads that each make a font and draw with it on their own page work at the same time, as do
// pages sharing the default font. Every picture must come out as it does alone.
TEST(TextThreads, FontsAreMadeAndDrawnInParallel) {
    // The state of one thread: its own DC and 400 by 40 page, the face it draws with, the
    // reference image drawn alone, and whether every threaded round matched it.
    struct Job {
        const char* face = nullptr;  // null: the default font
        HDC dc = nullptr;
        HBITMAP page = nullptr;
        std::vector<std::uint32_t> alone;
        bool same = true;
    };
    const std::string text = "The quick brown fox \xE9\xE8\xEA 0123456789";
    // Clears the page to zero, draws the text from (0, 0) and returns a copy of all 400 x 40
    // pixels.
    auto render = [&](Job& job) {
        std::fill_n(job.page->pixels(), 400 * 40, 0u);
        TextOutA(job.dc, 0, 0, text.c_str(), int(text.size()));
        return std::vector<std::uint32_t>(job.page->pixels(), job.page->pixels() + 400 * 40);
    };
    // With a face, makes a 30-pixel font, selects it while draw runs, then restores the previous
    // object and deletes the font. With no face, draw runs with the DC's default font.
    auto withFont = [](Job& job, auto draw) {
        HFONT font = job.face ? makeFont(job.face, 30) : nullptr;
        HGDIOBJ previous = font ? SelectObject(job.dc, font) : nullptr;
        draw();
        if (!font) return;
        SelectObject(job.dc, previous);
        DeleteObject(font);
    };

    // The two null entries give two jobs that both use the default font, so that font is drawn
    // with from two threads at once.
    const char* faces[] = {"Times New Roman", "Courier New", "Script", nullptr, nullptr};
    std::vector<Job> jobs(std::size(faces));
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        job.face = faces[i];
        job.dc = CreateCompatibleDC(nullptr);
        job.page = CreateCompatibleBitmap(job.dc, 400, 40);
        SelectObject(job.dc, job.page);
        // References are drawn one job at a time before any thread starts.
        withFont(job, [&] { job.alone = render(job); });
    }
    std::vector<std::thread> threads;
    for (Job& job : jobs) {
        // The jobs vector is not resized after this point, so each thread's reference to its job
        // stays valid.
        threads.emplace_back([&] {
            withFont(job, [&] {
                // Each thread makes its own font and draws up to 20 rounds, stopping at the first
                // mismatch.
                for (int round = 0; round < 20 && job.same; ++round)
                    job.same = render(job) == job.alone;
            });
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (Job& job : jobs) {
        EXPECT_TRUE(job.same) << (job.face ? job.face : "default font");
        // Each DC and page is released only after every thread has joined.
        DeleteDC(job.dc);
        DeleteObject(job.page);
    }
}

}  // namespace
