// The font a window's pages draw with: which face, cell height, average width, weight, family
// and angle settextstyle and setusercharsize ask the platform for, read back from the font object
// the pages hold; how out-of-range numbers, zero divisors and huge multipliers are taken; and
// that all four pages share one font which the measuring calls use.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawing_fixture.h"
#include "platform/font/font_object.h"

namespace drawing_test {
namespace {

class TextFonts : public DrawingTest {
protected:
    static platform::Font& pageFont(int page) { return platform::selectedFont(&pageContext(page)); }
};

TEST_F(TextFonts, StyleAndUserSizeChooseTheFontRequest) {
    struct UserSize {
        int multX, divX, multY, divY;
    };
    struct Case {
        UserSize user;
        int font, direction, charsize;
        const char* face;
        int height, width, weight;
        unsigned family;
        int escapement;
    } cases[] = {
        {{1, 1, 1, 1}, COMPLEX_FONT, 0, 2, "Courier New", 21, 12, 400, 0x02, 0},
        {{1, 1, 1, 1}, TRIPLEX_SCR_FONT, 0, 4, "Script", 31, 22, 400, 0x42, 0},
        {{1, 1, 1, 1}, SMALL_FONT, 0, 10, "Small Fonts", 36, 24, 400, 0x32, 0},
        {{1, 1, 1, 1}, DEFAULT_FONT, 1, 1, "Console", 8, 8, 700, 0x01, 900},
        {{3, 1, 3, 1}, GOTHIC_FONT, 0, 2, "Arial", 21, 14, 400, 0x22, 0},  // user size unused
        // The user size scales size 4, multiplying before it divides and truncating.
        {{3, 2, 1, 2}, TRIPLEX_FONT, 0, 0, "Times New Roman", 15, 33, 400, 0x12, 0},
        {{1, 2, 1, 2}, GOTHIC_FONT, 0, 0, "Arial", 16, 11, 400, 0x22, 0},
        {{1, 2, 1, 2}, DEFAULT_FONT, 0, 0, "Console", 0, 0, 700, 0x01, 0},  // never scaled
        // Out of range: the nearest table entry.
        {{1, 1, 1, 1}, 11, 0, 2, "Courier New", 21, 12, 700, 0x02, 0},
        {{1, 1, 1, 1}, -5, 0, 2, "Console", 16, 16, 700, 0x01, 0},
        {{1, 1, 1, 1}, GOTHIC_FONT, 0, 25, "Arial", 128, 88, 400, 0x22, 0},
        {{1, 2, 1, 2}, GOTHIC_FONT, 0, -1, "Arial", 16, 11, 400, 0x22, 0},  // size 0: user size
        // A zero divisor leaves its axis unscaled.
        {{2, 0, 3, 2}, GOTHIC_FONT, 0, 0, "Arial", 48, 22, 400, 0x22, 0},
        {{0, 0, 0, 0}, GOTHIC_FONT, 0, 0, "Arial", 32, 22, 400, 0x22, 0},
        // Sizes and angles beyond the int range are clamped and reduced, never overflowed.
        {{INT_MAX, 1, INT_MIN, -1}, GOTHIC_FONT, 0, 0, "Arial", INT_MAX, INT_MAX, 400, 0x22, 0},
        {{INT_MIN, 1, 1, 1}, GOTHIC_FONT, 0, 0, "Arial", 32, INT_MIN, 400, 0x22, 0},
        {{1, 1, 1, 1}, GOTHIC_FONT, INT_MAX, 1, "Arial", 19, 13, 400, 0x22, 2700},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.font) + ", " + std::to_string(c.direction) +
                                  ", " + std::to_string(c.charsize);
        setusercharsize(c.user.multX, c.user.divX, c.user.multY, c.user.divY);
        settextstyle(c.font, c.direction, c.charsize);
        const platform::FontRequest& request = pageFont(0).request();
        EXPECT_EQ(request.faceName, c.face) << label;
        EXPECT_EQ(request.height, c.height) << label;
        EXPECT_EQ(request.width, c.width) << label;
        EXPECT_EQ(request.weight, c.weight) << label;
        EXPECT_EQ(request.pitchAndFamily, c.family) << label;
        EXPECT_EQ(request.escapement, c.escapement) << label;
        for (int page = 1; page < 4; ++page) EXPECT_EQ(&pageFont(page), &pageFont(0)) << label;

        textsettingstype settings{};
        gettextsettings(&settings);  // the numbers as given, whatever the font drew with
        EXPECT_EQ(settings.font, c.font) << label;
        EXPECT_EQ(settings.direction, c.direction) << label;
        EXPECT_EQ(settings.charsize, c.charsize) << label;
    }
}

TEST_F(TextFonts, PagesStartWithThePlatformFontAndSetusercharsizeRebuildsTheStyle) {
    textsettingstype settings{};
    gettextsettings(&settings);
    EXPECT_EQ(settings.font, DEFAULT_FONT);
    EXPECT_EQ(settings.charsize, 1);
    EXPECT_EQ(settings.horiz, LEFT_TEXT);
    EXPECT_EQ(settings.vert, TOP_TEXT);
    for (int page = 0; page < 4; ++page) EXPECT_EQ(&pageFont(page), platform::defaultFont());

    settextstyle(GOTHIC_FONT, 0, 0);
    const platform::Font* before = &pageFont(0);
    EXPECT_EQ(before->request().height, 32);
    setusercharsize(1, 2, 1, 2);
    EXPECT_NE(&pageFont(0), before);
    EXPECT_EQ(pageFont(0).request().height, 16);
    EXPECT_EQ(pageFont(0).request().width, 11);
    for (int page = 1; page < 4; ++page) EXPECT_EQ(&pageFont(page), &pageFont(0));
}

TEST_F(TextFonts, MeasuringUsesTheSelectedFontOnWhicheverPageIsActive) {
    settextstyle(COMPLEX_FONT, 0, 2);
    EXPECT_EQ(textheight("X"), 21);
    const int width = textwidth("Programming");
    EXPECT_GT(width, 5 * 12);
    EXPECT_LT(width, 15 * 12);
    EXPECT_EQ(textwidth("ab"), 2 * textwidth("a"));  // a fixed-pitch face
    setactivepage(3);
    EXPECT_EQ(textheight("X"), 21);
    EXPECT_EQ(textwidth("Programming"), width);

    settextstyle(COMPLEX_FONT, 0, 5);
    EXPECT_EQ(textheight("X"), 42);
    EXPECT_GT(textwidth("Programming"), width);
}

// A machine whose fontconfig knows no faces at all (a bare container, a broken configuration):
// every font still draws, in the face built into the library. Fontconfig reads its
// configuration once per process, so the check runs in a fresh one (the thread-safe death-test
// style starts the test binary anew) whose configuration file lists no font folders.
class TextWithoutFaces : public DrawingTest {
protected:
    void SetUp() override {}  // the window opens in the fresh process
};

TEST_F(TextWithoutFaces, EveryFontStillDraws) {
    char config[] = "/tmp/korvex-nofonts-XXXXXX";
    const int fd = mkstemp(config);
    ASSERT_GE(fd, 0);
    const std::string empty = "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    ASSERT_EQ(write(fd, empty.data(), empty.size()), ssize_t(empty.size()));
    close(fd);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", config, 1);
            initwindow(kWidth, kHeight, "no faces");
            bool allDrew = true;
            for (int font = DEFAULT_FONT; font <= BOLD_FONT; ++font) {
                cleardevice();
                settextstyle(font, 0, 2);  // horizontal
                outtextxy(10, 10, "Korvex");
                const bool drew = inkedPixels() > 20 && textwidth("Korvex") > 0;
                if (!drew) std::fprintf(stderr, "font %d drew nothing\n", font);
                allDrew = allDrew && drew;
            }
            std::_Exit(allDrew ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    unlink(config);
}

}  // namespace
}  // namespace drawing_test
