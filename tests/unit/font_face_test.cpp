// Font creation: which installed face answers a name, and the sizes the font then measures by.
// Faces come from the fonts the project installs (Liberation, DejaVu, URW); where a name has no
// face of its own, the check is on the kind of face chosen, not on its name.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/font/font.h"
#include "platform/font/font_object.h"

using namespace platform;

namespace {

// Passes height, width, weight, pitch-and-family and face through and fixes escapement,
// orientation, italic, underline and strike-out at 0. Each test can then vary only those five.
HFONT makeFont(const char* face, int height = 24, int width = 0, int weight = FW_NORMAL,
               DWORD pitchAndFamily = VARIABLE_PITCH) {
    return CreateFontA(height, width, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily, face);
}

// A memory device context to measure in; measuring needs no page.
class FontMeasure : public ::testing::Test {
protected:
    // The original font is selected back first because a font still selected in a DC cannot be
    // deleted, as SelectedFontCannotBeDeleted shows. Every font the test made must then delete
    // cleanly.
    void TearDown() override {
        SelectObject(dc_, original_);
        for (HFONT font : fonts_) EXPECT_TRUE(DeleteObject(font));
        DeleteDC(dc_);
    }

    // Records the font for TearDown and selects it. Only the first selection's previous object is
    // kept, since later selections return fonts this fixture made.
    HFONT use(HFONT font) {
        EXPECT_NE(font, nullptr);
        fonts_.push_back(font);
        HGDIOBJ previous = SelectObject(dc_, font);
        if (!original_) original_ = previous;
        return font;
    }

    SIZE extent(const std::string& text) {
        // Starts at -1, so a failed call leaves a value no test expects.
        SIZE size{-1, -1};
        EXPECT_TRUE(GetTextExtentPoint32A(dc_, text.c_str(), int(text.size()), &size));
        return size;
    }

    // The DC is created when the fixture is constructed, so it exists for the whole test and for
    // TearDown without a SetUp.
    HDC dc_ = CreateCompatibleDC(nullptr);
    HGDIOBJ original_ = nullptr;
    std::vector<HFONT> fonts_;
};

// One row per requested name: the face to ask for, the pitch-and-family and weight to pass, the
// family the font should report, and whether it should come out bold.
struct FaceCase {
    const char* requested;
    DWORD pitchAndFamily;
    int weight;
    const char* family;
    bool bold;
};

TEST_F(FontMeasure, NamedFacesResolveToTheirInstalledCounterparts) {
    // Matching ignores case, and a trailing Bold in the name makes the font bold even at
    // FW_NORMAL.
    const FaceCase cases[] = {
        {"Times New Roman", VARIABLE_PITCH | FF_ROMAN, FW_NORMAL, "Liberation Serif", false},
        {"Arial", VARIABLE_PITCH | FF_SWISS, FW_NORMAL, "Liberation Sans", false},
        {"Courier New", VARIABLE_PITCH, FW_NORMAL, "Liberation Mono", false},
        {"courier new", VARIABLE_PITCH, FW_BOLD, "Liberation Mono", true},
        {"Courier New Bold", VARIABLE_PITCH, FW_NORMAL, "Liberation Mono", true},
        {"Script", VARIABLE_PITCH | FF_SCRIPT, FW_NORMAL, "Z003", false},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.requested);
        HFONT font = use(makeFont(c.requested, 24, 0, c.weight, c.pitchAndFamily));
        EXPECT_EQ(font->family(), c.family);
        // Bold is judged as a weight at or above FW_BOLD, so any heavier reported weight also
        // passes.
        EXPECT_EQ(font->metrics().weight >= FW_BOLD, c.bold);
    }
}

TEST_F(FontMeasure, ConsoleIsABoldMonospacedFace) {
    HFONT font = use(makeFont("Console", 16, 0, FW_BOLD, FIXED_PITCH));
    EXPECT_GE(font->metrics().weight, FW_BOLD);
    // Four narrow letters measuring the same as four wide ones shows that the face is monospaced.
    EXPECT_EQ(extent("iiii").cx, extent("WWWW").cx);
    EXPECT_GT(extent("i").cx, 0);
}

TEST_F(FontMeasure, GenericFamilyFollowsThePitchAndFamilyBits) {
    // Proportional faces draw i narrower than W; monospaced ones do not.
    const struct {
        DWORD pitchAndFamily;
        bool monospaced;
    } cases[] = {
        {FF_MODERN, true},
        {FIXED_PITCH | FF_DONTCARE, true},
        {VARIABLE_PITCH | FF_SWISS, false},
        {VARIABLE_PITCH | FF_ROMAN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitchAndFamily);
        // An unknown name leaves the choice to the pitch and family bits alone. FF_MODERN without
        // a pitch bit still gives a monospaced face.
        use(makeFont("No Such Face Anywhere", 24, 0, FW_NORMAL, c.pitchAndFamily));
        // Comparing a single i with a single W is enough to tell the two kinds of face apart.
        EXPECT_EQ(extent("i").cx == extent("W").cx, c.monospaced);
    }
}

TEST_F(FontMeasure, AnyNameStillGivesAFontThatDraws) {
    for (const char* name :
         {"No Such Face Anywhere", "", " Bold", "Bold", "Small Fonts", "MS Sans Serif"}) {
        SCOPED_TRACE(name);
        use(makeFont(name));
        EXPECT_GT(extent("Hello").cx, 0);
        // A height of 24 is positive, so the text cell is exactly 24 pixels tall whichever face
        // answers.
        EXPECT_EQ(extent("Hello").cy, 24);
    }
    // A null face name still yields a usable font.
    use(makeFont(nullptr));
    EXPECT_GT(extent("Hello").cx, 0);
}

TEST_F(FontMeasure, PositiveHeightIsTheCellHeight) {
    // The library's own sizes, from the smallest font to the largest, and then some.
    for (const char* face : {"Times New Roman", "Small Fonts", "Courier New", "Script"}) {
        // Runs from single-pixel heights up to 500, so rounding at either end must still give an
        // exact cell.
        for (int height : {1, 5, 6, 8, 18, 21, 31, 53, 128, 500}) {
            SCOPED_TRACE(std::string(face) + " " + std::to_string(height));
            HFONT font = use(makeFont(face, height));
            const FontMetrics& metrics = font->metrics();
            EXPECT_EQ(metrics.height, height);
            // The cell height splits wholly into ascent and descent, with no pixel gained or lost.
            EXPECT_EQ(metrics.ascent + metrics.descent, height);
            EXPECT_GE(metrics.internalLeading, 0);
            EXPECT_EQ(extent("Ag").cy, height);
        }
    }
}

TEST_F(FontMeasure, NegativeHeightIsTheEmAndZeroTheDefault) {
    HFONT em = use(makeFont("Arial", -20));
    // A negative height asks for the em size: cell height minus internal leading is 20, so the
    // cell itself is taller than 20.
    EXPECT_EQ(em->metrics().height - em->metrics().internalLeading, 20);
    EXPECT_GT(em->metrics().height, 20);

    use(makeFont("Arial", 0));
    // Height 0 picks the default size, measured here as a 16-pixel cell.
    EXPECT_EQ(extent("A").cy, 16);
}

TEST_F(FontMeasure, WidthSetsTheAverageCharacterWidth) {
    const std::string alphabet = "the quick brown fox jumps over the lazy dog";
    HFONT natural = use(makeFont("Times New Roman", 31));
    // The face's own average width is the base that the wider and narrower requests scale from.
    const int naturalAverage = natural->metrics().averageWidth;
    const LONG naturalWidth = extent(alphabet).cx;

    // Asking for the natural average width changes nothing worth a pixel per character.
    use(makeFont("Times New Roman", 31, naturalAverage));
    // The tolerance is one pixel per character of the 43-character sentence.
    EXPECT_NEAR(extent(alphabet).cx, naturalWidth, LONG(alphabet.size()));

    for (int factor : {2, 3}) {
        SCOPED_TRACE(factor);
        HFONT wide = use(makeFont("Times New Roman", 31, naturalAverage * factor));
        // The font must report exactly the requested average width, while the drawn run only has
        // to scale within 10 percent; for factor 2, any ratio from 1.8 to 2.2 passes.
        EXPECT_EQ(wide->metrics().averageWidth, naturalAverage * factor);
        // Stretching changes width only; the cell stays 31 pixels tall.
        EXPECT_EQ(extent(alphabet).cy, 31);
        EXPECT_NEAR(double(extent(alphabet).cx) / naturalWidth, factor, 0.1 * factor);
    }
    use(makeFont("Times New Roman", 31, naturalAverage / 2));
    // Half the average width must give between 0.42 and 0.58 of the natural run width.
    EXPECT_NEAR(double(extent(alphabet).cx) / naturalWidth, 0.5, 0.08);
}

TEST_F(FontMeasure, BoldIsWiderThanRegularEvenWithoutABoldFace) {
    for (const char* face : {"Arial", "Script"}) {
        SCOPED_TRACE(face);
        use(makeFont(face, 32, 0, FW_NORMAL));
        const LONG regular = extent("Mississippi").cx;
        HFONT bold = use(makeFont(face, 32, 0, FW_BOLD));
        EXPECT_GE(bold->metrics().weight, FW_BOLD);
        // For both faces the bold run must measure wider than the regular one.
        EXPECT_GT(extent("Mississippi").cx, regular);
    }
}

TEST_F(FontMeasure, ExtremeSizesAreLimitedNotRefused) {
    // INT_MAX, INT_MIN and 100000 are each passed as both height and width. The resulting cell is
    // held between 1 and 2048 pixels, and the font still measures text.
    for (int height : {INT_MAX, INT_MIN, 100000}) {
        SCOPED_TRACE(height);
        HFONT font = use(makeFont("Arial", height, height));
        EXPECT_GT(font->metrics().height, 0);
        EXPECT_LE(font->metrics().height, 2048);
        EXPECT_GT(extent("W").cx, 0);
    }
}

TEST_F(FontMeasure, ExtentAddsUpAndCountsBytesNotZeros) {
    use(makeFont("Arial", 24));
    EXPECT_EQ(extent("").cx, 0);
    // An empty string has no width but still the full cell height.
    EXPECT_EQ(extent("").cy, 24);
    EXPECT_EQ(extent("AB").cx, extent("A").cx + extent("B").cx);
    // Latin-1 letters above 127 have glyphs of their own.
    EXPECT_EQ(extent("\xE9").cx, extent("e").cx);
    // The length comes from the count, not from a terminating zero, so the embedded zero byte is
    // measured as a character and adds width.
    EXPECT_GT(extent(std::string("a\0b", 3)).cx, extent("ab").cx);
}

TEST_F(FontMeasure, DeviceContextWithoutAFontMeasuresInTheDefaultFont) {
    // With no font selected, the DC's default font applies: a 16-pixel cell, the same size that
    // height 0 gives.
    EXPECT_EQ(extent("Hello").cy, 16);
    EXPECT_GT(extent("Hello").cx, 0);
}

TEST(FontObject, SelectedFontCannotBeDeleted) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = makeFont("Arial");
    // Selecting returns the DC's previous object, the stock default font.
    HGDIOBJ original = SelectObject(dc, font);
    ASSERT_NE(original, nullptr);
    EXPECT_FALSE(DeleteObject(original));  // the stock default font
    // Deleting fails while the font is still selected.
    EXPECT_FALSE(DeleteObject(font));
    // Selecting the original back returns the Arial font, which shows it was still selected after
    // the refused delete.
    EXPECT_EQ(SelectObject(dc, original), font);
    EXPECT_TRUE(DeleteObject(font));
    DeleteDC(dc);
}

TEST(FontObject, BadArgumentsAreRefused) {
    SIZE size;
    EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "A", 1, &size));
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "A", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(dc, nullptr, 1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "A", 1, nullptr));
    // A null string is accepted when the count is zero.
    EXPECT_TRUE(GetTextExtentPoint32A(dc, nullptr, 0, &size));
    DeleteDC(dc);
}

}  // namespace
