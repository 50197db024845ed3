// Bad input at every public call, one table of cases per family: INT_MIN, -1, 0, INT_MAX and
// mixed extremes for each int argument, null pointers wherever a pointer is taken, and unknown
// styles, modes, fonts, pages and window numbers. Each case does what the library promises for
// that value (stores it, ignores it, clamps it, records an error) or, for a null pointer it would
// have to write through or read from, nothing at all. Every case must return well within a
// second, and afterwards the window must still draw what it is asked to, so a case that leaves
// the state corrupted is caught too. Run under the sanitizers this also checks that no case reads
// or writes outside its memory, overflows, or leaks.
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "imagefile_fixtures.h"
#include "platform/dialogs/dialogs.h"

namespace drawing_test {
namespace {

constexpr int kMin = INT_MIN;
constexpr int kMax = INT_MAX;
// The four values that most case loops run through: both ends of int, -1 and 0.
constexpr int kExtremes[] = {kMin, -1, 0, kMax};

// The time each case may take; runEach measures only the case's call, not the checks after it.
constexpr auto kCaseLimit = std::chrono::milliseconds(1000);

// The name shows through SCOPED_TRACE, so a failure says which input caused it.
struct Case {
    std::string name;
    std::function<void()> call;
};

// For example, named("delay", -1) gives "delay -1".
std::string named(const std::string& what, int value) {
    return what + " " + std::to_string(value);
}

// A colour value as the page stores it: 0x00RRGGBB, where converttorgb gives 0x00BBGGRR.
std::uint32_t onPage(int colour) {
    // Swaps the lowest and highest bytes: 0x00332211 from converttorgb becomes 0x00112233, which
    // is how at() reads the page.
    const std::uint32_t rgb = converttorgb(colour);
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// The page values that LIGHTRED and YELLOW come out as in expectWindowStillDraws.
constexpr std::uint32_t kLightRed = 0xFF8080;
constexpr std::uint32_t kYellow = 0xFFFF00;

class BadInput : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // The fixture's window number; every case must leave this window current.
        home = getcurrentwindow();
    }

    // Runs each case from the default state on a black page, checks its time and then that the
    // window still draws.
    void runEach(const std::vector<Case>& cases) {
        RecordProperty("cases", int(cases.size()));  // in the XML report, for the record
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case starts from default settings on a cleared page with repaints drained, so
            // its checks see only what it does itself.
            graphdefaults();
            cleardevice();
            takeRepaints();
            const auto start = std::chrono::steady_clock::now();
            c.call();
            // Checked only after the call returns, so a case that hangs shows up as a timeout
            // rather than as this failure.
            EXPECT_LT(std::chrono::steady_clock::now() - start, kCaseLimit);
            expectWindowStillDraws();
        }
    }

    // The fixture's window is current and draws a bar and a line where and how it is told.
    void expectWindowStillDraws() {
        // ASSERT_EQ returns only from this helper, so a case that changed the current window skips
        // the drawing checks.
        ASSERT_EQ(getcurrentwindow(), home);
        graphdefaults();
        // Set explicitly as well, so the check holds whatever graphdefaults does with the write
        // mode.
        setwritemode(COPY_PUT);
        cleardevice();
        setcolor(YELLOW);
        setfillstyle(SOLID_FILL, LIGHTRED);
        // The bar covers 10..20 on both axes, so (19, 19) lies inside it and (25, 25) outside. The
        // line runs along y 10 from x 30 to 40, so (35, 10) is on it.
        bar(10, 10, 20, 20);
        line(30, 10, 40, 10);
        EXPECT_EQ(at(10, 10), kLightRed);
        EXPECT_EQ(at(19, 19), kLightRed);
        EXPECT_EQ(at(35, 10), kYellow);
        EXPECT_EQ(at(5, 5), 0u);
        EXPECT_EQ(at(25, 25), 0u);
        // getpixel gives back the palette number, not the page value, for a colour drawn from the
        // palette.
        EXPECT_EQ(getpixel(15, 15), LIGHTRED);
        // Reading graphresult clears it, as FillStyles shows, so this also catches an error left
        // by any of the calls above.
        EXPECT_EQ(graphresult(), grOk);
    }

    // The page rectangle as text, for comparing two drawings of the same thing.
    static std::vector<std::string> area(int x0, int y0, int x1, int y1) {
        std::vector<std::string> rows;
        for (int y = y0; y <= y1; ++y) {
            std::string row;
            for (int x = x0; x <= x1; ++x) row += at(x, y) ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    int home = -3;
};

// Getters handed a null pointer write nothing and leave the settings as they were; with two
// pointers, the one that is not null is still filled.
TEST_F(BadInput, GettersWithNullPointers) {
    runEach({
        {"getlinesettings",
         [] {
             // The pattern 0x1234 is kept even though DASHED_LINE does not use it.
             setlinestyle(DASHED_LINE, 0x1234, 3);
             getlinesettings(nullptr);
             linesettingstype settings{};
             getlinesettings(&settings);
             EXPECT_EQ(settings.linestyle, DASHED_LINE);
             EXPECT_EQ(settings.upattern, 0x1234u);
             EXPECT_EQ(settings.thickness, 3);
         }},
        {"getfillsettings",
         [] {
             setfillstyle(HATCH_FILL, RED);
             getfillsettings(nullptr);
             fillsettingstype settings{};
             getfillsettings(&settings);
             EXPECT_EQ(settings.pattern, HATCH_FILL);
             EXPECT_EQ(settings.color, RED);
         }},
        {"getfillpattern",
         [] {
             const char pattern[8] = {1, 2, 3, 4, 5, 6, 7, 8};
             setfillpattern(pattern, GREEN);
             getfillpattern(nullptr);
             char back[8] = {};
             getfillpattern(back);
             EXPECT_EQ(std::memcmp(back, pattern, 8), 0);
         }},
        {"getviewsettings",
         [] {
             setviewport(5, 6, 70, 80, 1);
             getviewsettings(nullptr);
             viewporttype view{};
             getviewsettings(&view);
             EXPECT_EQ(view.left, 5);
             EXPECT_EQ(view.bottom, 80);
         }},
        {"getarccoords",
         [] {
             // With y growing downward, the arc from 0 to 90 degrees of radius 10 about (100, 100)
             // starts at (110, 100) and ends at (100, 90).
             arc(100, 100, 0, 90, 10);
             getarccoords(nullptr);
             arccoordstype coords{};
             getarccoords(&coords);
             EXPECT_EQ(coords.xstart, 110);
             EXPECT_EQ(coords.yend, 90);
         }},
        {"gettextsettings", [] { gettextsettings(nullptr); }},
        {"getaspectratio",
         [] {
             setaspectratio(kMin, kMax);
             int x = 0, y = 0;
             // Each null pointer leaves the other one's value written; the extremes come back
             // exactly as stored.
             getaspectratio(nullptr, &y);
             getaspectratio(&x, nullptr);
             getaspectratio(nullptr, nullptr);
             EXPECT_EQ(x, kMin);
             EXPECT_EQ(y, kMax);
         }},
        {"detectgraph",
         [] {
             // -5 is no driver or mode value, so finding VGA and VGAHI shows that the non-null
             // pointer was written.
             int driver = -5, mode = -5;
             detectgraph(nullptr, &mode);
             detectgraph(&driver, nullptr);
             detectgraph(nullptr, nullptr);
             EXPECT_EQ(driver, VGA);
             EXPECT_EQ(mode, VGAHI);
         }},
        {"getmoderange, a good driver",
         [] {
             // EGAMONO's single mode is 3, so both ends of its range are 3.
             int lowest = -5, highest = -5;
             getmoderange(EGAMONO, nullptr, &highest);
             getmoderange(EGAMONO, &lowest, nullptr);
             getmoderange(EGAMONO, nullptr, nullptr);
             EXPECT_EQ(lowest, 3);
             EXPECT_EQ(highest, 3);
             EXPECT_EQ(graphresult(), grOk);
         }},
        {"getmoderange, a bad driver still records the error",
         [] {
             int lowest = 0;
             // Each call records the error afresh: the first check clears it, and the second call
             // must set it again.
             getmoderange(kMin, nullptr, nullptr);
             EXPECT_EQ(graphresult(), grInvalidDriver);
             getmoderange(kMax, &lowest, nullptr);
             // A bad driver still writes -1 into a pointer that is not null.
             EXPECT_EQ(lowest, -1);
             EXPECT_EQ(graphresult(), grInvalidDriver);
         }},
        {"setfillpattern",
         [] {
             setfillstyle(SLASH_FILL, BLUE);
             // The colour argument is dropped along with the null pattern, so the style and colour
             // set before stay.
             setfillpattern(nullptr, RED);
             fillsettingstype settings{};
             getfillsettings(&settings);
             EXPECT_EQ(settings.pattern, SLASH_FILL);
             EXPECT_EQ(settings.color, BLUE);
         }},
        {"drawpoly and fillpoly",
         [] {
             // Counts 1, 3 and INT_MAX with no points: nothing drawn and no repaint asked for.
             for (int count : {1, 3, kMax}) {
                 drawpoly(count, nullptr);
                 fillpoly(count, nullptr);
             }
             EXPECT_TRUE(takeRepaints().empty());
             EXPECT_EQ(inkedPixels(), 0);
         }},
    });
}

// getmoderange and the other mode and error calls with every extreme driver, mode and code.
TEST_F(BadInput, ModesAndErrors) {
    std::vector<Case> cases;
    for (int value : kExtremes) {
        cases.push_back({named("getmoderange", value), [value] {
                             int lowest = 7, highest = 7;
                             getmoderange(value, &lowest, &highest);
                             // So only -1 gets VGA's modes 0 to 2, and 0, INT_MIN and INT_MAX are
                             // refused.
                             const bool valid = value == -1;  // counts as VGA
                             EXPECT_EQ(lowest, valid ? 0 : -1);
                             EXPECT_EQ(highest, valid ? 2 : -1);
                             EXPECT_EQ(graphresult(), valid ? grOk : grInvalidDriver);
                         }});
        cases.push_back({named("getmodename", value),
                         [value] { EXPECT_STREQ(getmodename(value), "320*240 VGAHI"); }});
        // Any mode clears the page and resets the drawing colour to WHITE.
        cases.push_back({named("setgraphmode", value), [value] {
                             setcolor(RED);
                             bar(0, 0, 50, 50);
                             setgraphmode(value);
                             EXPECT_EQ(getcolor(), WHITE);
                             EXPECT_EQ(inkedPixels(), 0);
                         }});
        cases.push_back({named("setaspectratio", value), [value] {
                             // ~value pairs each extreme with another: INT_MIN with INT_MAX, -1
                             // with 0.
                             setaspectratio(value, ~value);
                             int x = 0, y = 0;
                             getaspectratio(&x, &y);
                             EXPECT_EQ(x, value);
                             EXPECT_EQ(y, ~value);
                         }});
    }
    runEach(cases);
}

// Colours: every int is a colour value, stored as given and resolved by one rule.
TEST_F(BadInput, Colours) {
    std::vector<Case> cases;
    // 16 lies just past the sixteen palette numbers; it is stored and drawn like the rest.
    for (int value : {kMin, -1, 0, 16, kMax}) {
        cases.push_back({named("setcolor", value), [value] {
                             setcolor(value);
                             EXPECT_EQ(getcolor(), value);
                             setbkcolor(value == 0 ? WHITE : BLACK);  // the line must show
                             cleardevice();
                             line(0, 5, 20, 5);
                             // Whatever the int, what lands on the page is what converttorgb gives
                             // for it.
                             EXPECT_EQ(at(10, 5), onPage(value));
                         }});
        cases.push_back({named("setbkcolor", value), [value] {
                             setbkcolor(value);
                             EXPECT_EQ(getbkcolor(), value);
                             cleardevice();
                             EXPECT_EQ(at(0, 0), onPage(value));
                             // Both corners, so the whole page is cleared to the background, not
                             // just part of it.
                             EXPECT_EQ(at(kWidth - 1, kHeight - 1), onPage(value));
                         }});
        cases.push_back({named("putpixel colour", value), [value] {
                             putpixel(5, 5, value);
                             EXPECT_EQ(at(5, 5), onPage(value));
                         }});
        cases.push_back({named("getdisplaycolor", value), [value] {
                             putpixel(0, 0, GREEN);
                             // The returned value, drawn again with putpixel, must show the same
                             // page colour as value itself.
                             const int shown = getdisplaycolor(value);
                             putpixel(1, 1, shown);
                             EXPECT_EQ(at(1, 1), onPage(value));
                             EXPECT_EQ(getpixel(0, 0), GREEN);  // put back as it was
                         }});
        cases.push_back({named("COLOR", value), [value] {
                             const int made = COLOR(value, value, value);
                             const std::uint32_t low = std::uint32_t(value) & 0xFF;
                             // Only the low byte of each part counts: -1 gives 0xFFFFFF, 16 gives
                             // 0x101010 and INT_MIN gives 0.
                             EXPECT_EQ(converttorgb(made), low | low << 8 | low << 16);
                         }});
    }
    // Points just past each edge (kWidth, kHeight) and at the ends of int all read as -1.
    for (auto [x, y] : {std::pair{kMin, kMin},
                        {kMax, kMax},
                        {-1, 0},
                        {0, -1},
                        {kWidth, 0},
                        {0, kHeight},
                        {kMin, kMax}}) {
        cases.push_back(
            {"getpixel outside the page at " + std::to_string(x) + ", " + std::to_string(y),
             [x, y] { EXPECT_EQ(getpixel(x, y), -1); }});
    }
    cases.push_back({"getdisplaycolor with (0, 0) of the viewport off the page", [] {
                         // Puts the viewport's origin at INT_MAX, INT_MAX, far off the page.
                         setviewport(kMax, kMax, kMax, kMax, 0);
                         EXPECT_EQ(getdisplaycolor(RED), -1);
                         // Gives back the whole page so the ink check looks at all of it; none may
                         // come from getdisplaycolor.
                         setviewport(0, 0, kWidth, kHeight, 0);
                         EXPECT_EQ(inkedPixels(), 0);
                     }});
    runEach(cases);
}

// Line styles, thickness and write modes: values are stored unchanged; a style with no dashes of
// its own draws solid, a width the platform refuses leaves the pen that was there, and an unknown
// write mode changes nothing.
TEST_F(BadInput, PensAndWriteModes) {
    std::vector<Case> cases;
    for (int value : {kMin, -1, 5, kMax}) {
        cases.push_back({named("line style", value), [value] {
                             // Every pattern bit is set and the width is 1, so any style that
                             // draws solid fills all 40 pixels of the line.
                             setlinestyle(value, 0xFFFFFFFFu, 1);
                             linesettingstype settings{};
                             getlinesettings(&settings);
                             EXPECT_EQ(settings.linestyle, value);
                             EXPECT_EQ(settings.upattern, 0xFFFFFFFFu);
                             line(0, 5, 40, 5);
                             // From x 0 to 39 along y 5, 40 marks, none missing.
                             EXPECT_EQ(area(0, 5, 39, 5),
                                       std::vector<std::string>{std::string(40, '#')});
                         }});
    }
    for (int value : kExtremes) {
        cases.push_back({named("thickness", value), [value] {
                             setlinestyle(SOLID_LINE, 0, value);
                             linesettingstype settings{};
                             getlinesettings(&settings);
                             EXPECT_EQ(settings.thickness, value);
                             line(0, 100, 100, 100);
                             circle(160, 120, 30);
                             // The pen from before the refused width still draws, so the line's
                             // middle is white.
                             EXPECT_EQ(at(50, 100), 0xFFFFFFu);
                         }});
        cases.push_back({named("write mode after XOR_PUT", value), [value] {
                             setwritemode(XOR_PUT);
                             // Only COPY_PUT, the 0 among the extremes, replaces XOR_PUT. Any
                             // other value leaves XOR, and the second line wipes out the first.
                             setwritemode(value);
                             line(0, 5, 20, 5);
                             const bool copies = value == COPY_PUT;
                             line(0, 5, 20, 5);
                             EXPECT_EQ(inkedPixels() > 0, copies);
                         }});
        // Starting from COPY_PUT, no extreme switches to XOR, so the second line leaves ink.
        cases.push_back({named("write mode after COPY_PUT", value), [value] {
                             setwritemode(value);
                             line(0, 5, 20, 5);
                             line(0, 5, 20, 5);
                             EXPECT_GT(inkedPixels(), 0);
                         }});
    }
    cases.push_back({"write mode 2", [] {
                         setwritemode(XOR_PUT);
                         // 2 is treated like the other unknown modes: XOR stays, and the second
                         // line wipes out the first.
                         setwritemode(2);
                         line(0, 5, 20, 5);
                         line(0, 5, 20, 5);
                         EXPECT_EQ(inkedPixels(), 0);
                     }});
    runEach(cases);
}

// Fill styles outside 0..12 record grError and change nothing; colours are kept as given.
TEST_F(BadInput, FillStyles) {
    std::vector<Case> cases;
    // 13 is just past the last valid style, 12.
    for (int style : {kMin, -1, 13, kMax}) {
        cases.push_back({named("fill style", style), [style] {
                             setfillstyle(SOLID_FILL, LIGHTRED);
                             setfillstyle(style, GREEN);
                             // The error is reported once; the first read clears it, so the second
                             // reads grOk.
                             EXPECT_EQ(graphresult(), grError);
                             EXPECT_EQ(graphresult(), grOk);
                             fillsettingstype settings{};
                             getfillsettings(&settings);
                             EXPECT_EQ(settings.pattern, SOLID_FILL);
                             EXPECT_EQ(settings.color, LIGHTRED);
                             bar(0, 0, 10, 10);
                             EXPECT_EQ(at(5, 5), kLightRed);
                         }});
    }
    for (int colour : kExtremes) {
        cases.push_back({named("fill colour", colour), [colour] {
                             setbkcolor(colour == 0 ? WHITE : BLACK);
                             setfillstyle(SOLID_FILL, colour);
                             fillsettingstype settings{};
                             getfillsettings(&settings);
                             EXPECT_EQ(settings.color, colour);
                             bar(0, 0, 10, 10);
                             EXPECT_EQ(at(5, 5), onPage(colour));
                         }});
        cases.push_back({named("fill pattern colour", colour), [colour] {
                             // Each -1 byte has every bit set, so the user pattern is solid and
                             // (5, 5) takes the fill colour.
                             const char solid[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
                             setbkcolor(colour == 0 ? WHITE : BLACK);
                             setfillpattern(solid, colour);
                             fillsettingstype settings{};
                             getfillsettings(&settings);
                             EXPECT_EQ(settings.pattern, USER_FILL);
                             EXPECT_EQ(settings.color, colour);
                             bar(0, 0, 10, 10);
                             EXPECT_EQ(at(5, 5), onPage(colour));
                         }});
        cases.push_back({named("floodfill border", colour), [colour] {
                             setfillstyle(SOLID_FILL, GREEN);
                             // Whatever the border colour, the fill asks for exactly one
                             // whole-window repaint.
                             floodfill(5, 5, colour);
                             EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"});
                         }});
    }
    cases.push_back({"USER_FILL by setfillstyle", [] {
                         // No error is recorded, but the stored settings come back as SOLID_FILL
                         // in WHITE, not USER_FILL in RED.
                         setfillstyle(USER_FILL, RED);
                         EXPECT_EQ(graphresult(), grOk);
                         fillsettingstype settings{};
                         getfillsettings(&settings);
                         EXPECT_EQ(settings.pattern, SOLID_FILL);
                         EXPECT_EQ(settings.color, WHITE);
                     }});
    runEach(cases);
}

// The viewport is stored as given, the position clamps at the ends of the int range, and a
// negative delay is no delay.
TEST_F(BadInput, ViewportPositionAndDelay) {
    std::vector<Case> cases;
    for (int value : kExtremes) {
        cases.push_back({named("setviewport", value), [value] {
                             // Every field, the clip flag too, is stored as given, even with right
                             // and bottom past left and top; the position goes to 0, 0.
                             setviewport(value, ~value, kMax, kMin, value);
                             viewporttype view{};
                             getviewsettings(&view);
                             EXPECT_EQ(view.left, value);
                             EXPECT_EQ(view.top, ~value);
                             EXPECT_EQ(view.right, kMax);
                             EXPECT_EQ(view.bottom, kMin);
                             EXPECT_EQ(view.clip, value);
                             EXPECT_EQ(getx(), 0);
                             EXPECT_EQ(gety(), 0);
                             // Drawing in such a viewport is checked only for time and for the
                             // drawing afterwards.
                             bar(kMin, kMin, kMax, kMax);
                             clearviewport();
                         }});
        cases.push_back({named("moverel past the end", value), [value] {
                             moveto(value, value);
                             // The move goes toward the end of int the position is already near:
                             // -1 plus INT_MIN clamps to INT_MIN, and INT_MAX plus INT_MAX clamps
                             // to INT_MAX.
                             moverel(value < 0 ? kMin : kMax, value < 0 ? kMin : kMax);
                             EXPECT_EQ(getx(), value < 0 ? kMin : kMax);
                         }});
        cases.push_back({named("refreshbgi", value), [value] {
                             setviewport(value, value, 10, 10, 0);
                             takeRepaints();
                             refreshbgi(kMin, kMax, value, ~value);
                             // Whatever the viewport or rectangle, exactly one repaint is asked
                             // for.
                             EXPECT_EQ(takeRepaints().size(), 1u);
                         }});
    }
    for (int value : {kMin, -1, 0}) {
        // Zero and negative delays must return within the case limit.
        cases.push_back({named("delay", value), [value] { delay(value); }});
    }
    runEach(cases);
}

// Fonts, sizes, directions and justifications outside their tables are stored as given and
// drawn as the nearest entry; a zero divisor of the user size leaves that axis unscaled; a null
// text is an empty one.
TEST_F(BadInput, Text) {
    // Sets the style, then measures the same string's width and height, so two styles can be
    // compared.
    auto widthAs = [](int font, int direction, int size) {
        settextstyle(font, direction, size);
        return std::pair{textwidth("Wide text"), textheight("Wide text")};
    };
    std::vector<Case> cases;
    for (int value : kExtremes) {
        cases.push_back({named("settextstyle", value), [=] {
                             const auto measured = widthAs(value, value, value);
                             textsettingstype text{};
                             gettextsettings(&text);
                             EXPECT_EQ(text.font, value);
                             EXPECT_EQ(text.direction, value);
                             EXPECT_EQ(text.charsize, value);
                             // Negative sizes and fonts measure as 0 and positive ones as 10:
                             // INT_MAX measures like font 10 at size 10.
                             const int nearest = value < 0 ? 0 : value == 0 ? 0 : 10;
                             EXPECT_EQ(measured, widthAs(nearest, value, nearest));
                             outtextxy(50, 50, "text");
                         }});
        cases.push_back({named("settextjustify", value), [=] {
                             settextstyle(GOTHIC_FONT, 0, 2);
                             // Text drawn with the nearest real justification is captured first,
                             // then redrawn with the raw value and compared pixel for pixel.
                             const int nearest = value < 0 ? 0 : value == 0 ? 0 : 2;
                             settextjustify(nearest, nearest);
                             outtextxy(160, 120, "Xy");
                             const auto expected = area(60, 70, 260, 170);
                             cleardevice();
                             settextjustify(value, value);
                             textsettingstype text{};
                             gettextsettings(&text);
                             EXPECT_EQ(text.horiz, value);
                             EXPECT_EQ(text.vert, value);
                             outtextxy(160, 120, "Xy");
                             EXPECT_EQ(area(60, 70, 260, 170), expected);
                         }});
        cases.push_back({named("outtextxy at", value), [=] {
                             // Each point is drawn with all three justifications, near both ends
                             // of the int range.
                             for (int justify : {LEFT_TEXT, CENTER_TEXT, RIGHT_TEXT}) {
                                 settextjustify(justify, justify);
                                 outtextxy(value, ~value, "text");
                                 outtextxy(value, kMax, "text");
                                 outtextxy(kMin, value, "text");
                             }
                         }});
        cases.push_back({named("outtext from", value), [=] {
                             for (int justify : {LEFT_TEXT, CENTER_TEXT, RIGHT_TEXT}) {
                                 settextjustify(justify, TOP_TEXT);
                                 moveto(value, value);
                                 // The second call starts where the first one left the position.
                                 outtext("text");
                                 outtext("text");
                             }
                         }});
        cases.push_back({named("outstreamxy at", value), [=] {
                             // Two lines, then an empty line and a third; the stream must be empty
                             // once it is drawn.
                             bgiout << "one\ntwo\n\nthree\n";
                             // INT_MIN for y is swapped for INT_MAX, so that pair never uses the
                             // same value twice.
                             outstreamxy(value, value == kMin ? kMax : value);
                             EXPECT_TRUE(bgiout.str().empty());
                         }});
    }
    for (auto [multiplier, divisor] : {std::pair{1, 0}, {0, 0}, {kMin, 0}, {kMax, 0}}) {
        cases.push_back(
            {"setusercharsize " + std::to_string(multiplier) + " / " + std::to_string(divisor),
             [=, multiplier = multiplier, divisor = divisor] {
                 // Size 0 with user sizes of 1 / 1 is the unscaled measure every zero divisor must
                 // give.
                 setusercharsize(1, 1, 1, 1);
                 const auto unscaled = widthAs(GOTHIC_FONT, 0, 0);
                 setusercharsize(multiplier, divisor, multiplier, divisor);
                 EXPECT_EQ(widthAs(GOTHIC_FONT, 0, 0), unscaled);
                 outtextxy(10, 10, "text");
             }});
    }
    // Ratios at or past the ends of int, such as INT_MIN / -1, which is 2^31; only the time and
    // the drawing check afterwards apply.
    for (auto [multiplier, divisor] :
         {std::pair{kMin, -1}, {kMax, 1}, {kMin, kMax}, {-1, 1}, {kMax, kMin}}) {
        cases.push_back(
            {"setusercharsize " + std::to_string(multiplier) + " / " + std::to_string(divisor),
             [=, multiplier = multiplier, divisor = divisor] {
                 setusercharsize(multiplier, divisor, multiplier, divisor);
                 settextstyle(GOTHIC_FONT, 0, 0);
                 textwidth("text");
                 outtextxy(10, 10, "text");
             }});
    }
    cases.push_back(
        {"null text", [] {
             moveto(30, 40);
             outtext(nullptr);
             outtextxy(10, 10, nullptr);
             // A null text measures 0 wide and as tall as an empty one.
             EXPECT_EQ(textwidth(nullptr), 0);
             EXPECT_EQ(textheight(nullptr), textheight(""));
             EXPECT_EQ(inkedPixels(), 0);
             EXPECT_EQ(getx(), 30);
             EXPECT_EQ(gety(), 40);
             // No ink and no move of the position, but each of the two drawing calls still asks
             // for one repaint.
             EXPECT_EQ(takeRepaints(), (std::vector<std::string>{"whole window", "whole window"}));
         }});
    runEach(cases);
}

// Screen images. A header is trusted only as far as it describes an image of this page's own
// format; within that, the pixels read are exactly the ones it describes (the buffers here are
// allocated to that size, so a read past them is caught), and only the page is written.
TEST_F(BadInput, ScreenImages) {
    // A 3 by 2 image of distinct colours, in a buffer of exactly its size.
    auto image = [] {
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 2; ++y) putpixel(x, y, COLOR(40 + x, 80 + y, 120));
        // 24 header bytes and 4 per pixel: 24 + 3 * 2 * 4 = 48.
        std::vector<unsigned char> buffer(imagesize(0, 0, 2, 1));
        getimage(0, 0, 2, 1, buffer.data());
        // Cleared again so the case's ink count sees only what putimage draws.
        cleardevice();
        return buffer;
    };
    auto with = [](std::vector<unsigned char> buffer, int offset, int bytes, std::int64_t value) {
        // Writes the low `bytes` bytes of value at `offset` into a copy and returns that copy.
        std::memcpy(buffer.data() + offset, &value, bytes);  // little-endian, as the header
        return buffer;
    };
    std::vector<Case> cases;
    // The offsets, by the names used: 4 width, 8 height, 12 bytes per row, 16 planes, 18 bits per
    // pixel.
    const struct {
        const char* name;
        int offset, bytes;
        std::int64_t value;
    } refused[] = {
        {"planes 0", 16, 2, 0},
        {"planes 2", 16, 2, 2},
        {"bits per pixel 0", 18, 2, 0},
        {"bits per pixel 65535", 18, 2, 0xFFFF},
        {"height -1", 8, 4, -1},
        {"bytes per row INT_MIN", 12, 4, kMin},
        {"bytes per row INT_MAX", 12, 4, kMax},
        {"bytes per row 0", 12, 4, 0},
        {"width 2^30, so 4 x width wraps to 0", 4, 4, 1 << 30},
        {"width -2^30, so 4 x width wraps to 0", 4, 4, -(1 << 30)},
        {"height 2^30", 8, 4, 1 << 30},
    };
    for (const auto& bad : refused) {
        cases.push_back({bad.name, [=] {
                             const std::vector<unsigned char> buffer =
                                 with(image(), bad.offset, bad.bytes, bad.value);
                             takeRepaints();
                             // A refused header draws nothing yet still asks for one whole-window
                             // repaint.
                             putimage(100, 100, buffer.data(), COPY_PUT);
                             EXPECT_EQ(inkedPixels(), 0);
                             EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"});
                         }});
    }
    cases.push_back({"width x height x 4 past 32 bits", [=] {
                         // 0x10000 by 0x10000 pixels of 4 bytes is 2^34. The row size 0x40000
                         // matches the width, so only the product runs past 32 bits.
                         std::vector<unsigned char> buffer = with(image(), 4, 4, 0x10000);
                         buffer = with(buffer, 8, 4, 0x10000);
                         buffer = with(buffer, 12, 4, 0x40000);
                         putimage(0, 0, buffer.data(), COPY_PUT);
                         EXPECT_EQ(inkedPixels(), 0);
                     }});
    cases.push_back({"a type field other than 0 is not read", [=] {
                         const std::vector<unsigned char> buffer = with(image(), 0, 4, kMin);
                         putimage(100, 100, buffer.data(), COPY_PUT);
                         // With the first field set to INT_MIN, all six pixels are still drawn.
                         EXPECT_EQ(inkedPixels(), 6);
                     }});
    cases.push_back({"a header describing fewer rows than the buffer holds", [=] {
                         const std::vector<unsigned char> buffer = with(image(), 8, 4, 1);
                         putimage(100, 100, buffer.data(), COPY_PUT);
                         // The header now says height 1, so only the first row of three pixels is
                         // drawn.
                         EXPECT_EQ(inkedPixels(), 3);
                     }});
    for (int op : {kMin, -1, 5, kMax}) {
        cases.push_back({named("operation", op), [=] {
                             const std::vector<unsigned char> buffer = image();
                             takeRepaints();
                             putimage(0, 0, buffer.data(), op);
                             EXPECT_EQ(inkedPixels(), 0);
                             EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"});
                         }});
    }
    for (int position : kExtremes) {
        cases.push_back({named("putimage at", position), [=] {
                             const std::vector<unsigned char> buffer = image();
                             // Every defined operation from COPY_PUT to NOT_PUT is tried at each
                             // far position.
                             for (int op = COPY_PUT; op <= NOT_PUT; ++op) {
                                 putimage(position, position, buffer.data(), op);
                                 putimage(position, ~position, buffer.data(), op);
                                 putimage(kMax - 1, kMin, buffer.data(), op);
                             }
                         }});
        cases.push_back({named("getimage into null at", position), [=] {
                             // Nothing to check but the time and the drawing afterwards.
                             getimage(position, position, ~position, 5, nullptr);
                             getimage(0, 0, 2, 2, nullptr);
                         }});
    }
    cases.push_back({"putimage of a null buffer", [] {
                         for (int op : {int(COPY_PUT), int(NOT_PUT), kMin})
                             putimage(0, 0, nullptr, op);
                         EXPECT_EQ(inkedPixels(), 0);
                     }});
    cases.push_back({"putimage across the top-left corner", [=] {
                         const std::vector<unsigned char> buffer = image();
                         // Only image pixels (1, 1) and (2, 1) land on the page, at (0, 0) and (1,
                         // 0).
                         putimage(-1, -1, buffer.data(), COPY_PUT);
                         EXPECT_EQ(at(0, 0), onPage(COLOR(41, 81, 120)));
                         EXPECT_EQ(at(1, 0), onPage(COLOR(42, 81, 120)));
                         EXPECT_EQ(inkedPixels(), 2);
                     }});
    cases.push_back({"getimage of a rectangle off the page", [] {
                         std::vector<unsigned char> buffer(
                             imagesize(kMin, kMin, kMin + 1, kMin + 1));
                         // 2 by 2 pixels: 24 header bytes and 16 of pixels.
                         ASSERT_EQ(buffer.size(), 24u + 2 * 2 * 4);
                         // 0xAB marks every byte, so a pixel byte getimage leaves unwritten shows.
                         std::memset(buffer.data(), 0xAB, buffer.size());
                         getimage(kMin, kMin, kMin + 1, kMin + 1, buffer.data());
                         std::int32_t width, height;
                         std::memcpy(&width, buffer.data() + 4, 4);
                         std::memcpy(&height, buffer.data() + 8, 4);
                         EXPECT_EQ(width, 2);
                         EXPECT_EQ(height, 2);
                         // Pixels off the page read as 0.
                         for (std::size_t i = 24; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0);
                     }});
    // The size is 0 when a side or the total passes int. 0..16383 by 0..32767 is 2^31 bytes of
    // pixels. One pixel is 24 + 4 = 28. Reversed corners, INT_MAX back to INT_MAX - 3, count 4
    // pixels: 24 + 16 = 40.
    const struct {
        int left, top, right, bottom;
        unsigned size;
    } sizes[] = {
        {0, 0, kMax, 0, 0},           {kMin, 0, kMax, 0, 0},   {0, 0, 0, kMax, 0},
        {kMax, kMax, kMax, kMax, 28}, {-1, -1, 0, 0, 40},      {kMax, kMin, kMax, kMin, 28},
        {kMin, kMax, kMin, kMax, 28}, {0, 0, 16383, 32767, 0}, {kMax, 0, kMax - 3, 0, 40},
    };
    for (const auto& r : sizes) {
        cases.push_back({"imagesize " + std::to_string(r.left) + ", " + std::to_string(r.top) +
                             ", " + std::to_string(r.right) + ", " + std::to_string(r.bottom),
                         [=] { EXPECT_EQ(imagesize(r.left, r.top, r.right, r.bottom), r.size); }});
    }
    runEach(cases);
}

// Image files. A region to save is clamped to the window, one to draw into is not; a name that
// names nothing readable or writable, or none at all with the dialog cancelled, draws or writes
// nothing.
TEST_F(BadInput, ImageFiles) {
    const image_test::TempDirectory files;
    const std::string red = files / "red.bmp";
    // A 4 by 4 LIGHTRED bitmap is saved once here. runEach clears the page before each case but
    // leaves this file alone.
    setfillstyle(SOLID_FILL, LIGHTRED);
    bar(0, 0, 4, 4);
    writeimagefile(red.c_str(), 0, 0, 3, 3);
    ASSERT_EQ(image_test::loadBitmapFile(red).width, 4);

    std::vector<Case> cases;
    const struct {
        const char* name;
        int left, top, right, bottom;
        int width, height;
    } regions[] = {
        {"all INT_MIN", kMin, kMin, kMin, kMin, 1, 1},
        {"all INT_MAX", kMax, kMax, kMax, kMax, 2, 1},
        {"-1 to INT_MAX", -1, -1, kMax, kMax, kWidth + 1, kHeight + 1},
        {"INT_MAX to INT_MIN", kMax, kMax, kMin, kMin, kWidth, kHeight + 1},
        {"mixed", kMin, kMax, kMax, kMin, kWidth + 1, kHeight + 1},
        {"zeros", 0, 0, 0, 0, 1, 1},
    };
    for (const auto& r : regions) {
        cases.push_back({std::string("writeimagefile region ") + r.name, [r, &files] {
                             // Each region case overwrites the same file, so a stale one from an
                             // earlier case is replaced, not kept.
                             const std::string saved = files / "saved.bmp";
                             writeimagefile(saved.c_str(), r.left, r.top, r.right, r.bottom, true);
                             const image_test::Picture picture = image_test::loadBitmapFile(saved);
                             EXPECT_EQ(picture.width, r.width);
                             EXPECT_EQ(picture.height, r.height);
                         }});
    }
    for (const std::string& name :
         {std::string(), files / "missing/dir/x.bmp", files.path().string()}) {
        cases.push_back({"writeimagefile to \"" + name + "\"", [name, &files] {
                             writeimagefile(name.c_str(), 0, 0, 10, 10);
                             // Nothing is written, the folder is left alone, and no missing folder
                             // is created.
                             EXPECT_TRUE(std::filesystem::is_directory(files.path()));
                             EXPECT_FALSE(std::filesystem::exists(files / "missing"));
                         }});
    }
    cases.push_back({"writeimagefile with the dialog cancelled", [&files] {
                         // Scripts the next file dialog as cancelled.
                         platform::dialogs::scriptAnswer(std::nullopt);
                         writeimagefile(nullptr, kMin, kMin, kMax, kMax);
                         // Counts on the region cases having run earlier in this same list, which
                         // left saved.bmp.
                         EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()),
                                                 std::filesystem::directory_iterator()),
                                   2);  // red.bmp and saved.bmp only
                     }});
    for (const std::string& name :
         {std::string(), files / "missing.bmp", files.path().string(), std::string("/dev/null")}) {
        cases.push_back({"readimagefile from \"" + name + "\"", [name] {
                             readimagefile(name.c_str(), kMin, kMin, kMax, kMax);
                             EXPECT_EQ(inkedPixels(), 0);
                             EXPECT_TRUE(takeRepaints().empty());
                         }});
    }
    cases.push_back({"readimagefile with the dialog cancelled", [] {
                         platform::dialogs::scriptAnswer(std::nullopt);
                         readimagefile(nullptr, kMin, kMin, kMax, kMax);
                         EXPECT_EQ(inkedPixels(), 0);
                     }});
    // A side longer than INT_MAX is cut to INT_MAX pixels from (left, top): from INT_MIN it
    // then ends short of the page.
    cases.push_back({"readimagefile over the whole int range", [red] {
                         // INT_MIN plus INT_MAX pixels ends at -2, so nothing reaches the page.
                         readimagefile(red.c_str(), kMin, kMin, kMax, kMax);
                         EXPECT_EQ(inkedPixels(), 0);
                         // From INT_MIN + 2, INT_MAX pixels end exactly at 0, so only (0, 0) turns
                         // red.
                         readimagefile(red.c_str(), kMin + 2, kMin + 2, kMax, kMax);
                         EXPECT_EQ(at(0, 0), kLightRed);
                         EXPECT_EQ(at(1, 1), 0u);
                         // One repaint for each call, the one that drew nothing included.
                         EXPECT_EQ(takeRepaints().size(), 2u);
                     }});
    cases.push_back({"readimagefile reversed from INT_MAX", [red] {
                         // Reversed corners from INT_MAX draw nothing on either axis.
                         readimagefile(red.c_str(), kMax, kMax, kMin, kMin);
                         EXPECT_EQ(inkedPixels(), 0);
                         readimagefile(red.c_str(), kMax, 0, kMin, 10);
                         readimagefile(red.c_str(), 0, kMax, 10, kMin);
                         EXPECT_EQ(inkedPixels(), 0);
                     }});
    cases.push_back({"readimagefile across the top-left corner", [red] {
                         // A 2 by 2 area from -1, -1, of which only (0, 0) lies on the page.
                         readimagefile(red.c_str(), -1, -1, 0, 0);
                         EXPECT_EQ(at(0, 0), kLightRed);
                         EXPECT_EQ(inkedPixels(), 1);
                     }});
    cases.push_back({"readimagefile from far off the page to a point on it", [red] {
                         // From INT_MIN + 7 to 5 is exactly INT_MAX pixels, so nothing is cut and
                         // the image ends at (5, 5).
                         readimagefile(red.c_str(), kMin + 7, kMin + 7, 5, 5);  // INT_MAX across
                         EXPECT_EQ(at(5, 5), kLightRed);
                         EXPECT_EQ(at(6, 6), 0u);
                     }});
    runEach(cases);
}

// Window numbers and page numbers that name nothing change nothing; a window of no pixels, or at
// any position, opens and serves its calls like any other.
TEST_F(BadInput, WindowsAndPages) {
    // Opens a window, checks it, closes it and makes the fixture's window current again.
    auto openAndClose = [this](const std::function<int()>& open, int width, int height) {
        // Checks a freshly opened window the same way for any source: it is current, its page is
        // width by height, drawing past its ends is tolerated, and a point just past it reads -1.
        const int number = open();
        ASSERT_GE(number, 0);
        EXPECT_EQ(getcurrentwindow(), number);
        EXPECT_EQ(getmaxx(), width - 1);
        EXPECT_EQ(getmaxy(), height - 1);
        bar(kMin, kMin, kMax, kMax);
        line(0, 0, width, height);
        outtextxy(0, 0, "text");
        EXPECT_EQ(getpixel(width, height), -1);
        closegraph(number);
        // -3 is what getcurrentwindow gives once the current window is closed; the fixture's
        // window is then made current again.
        EXPECT_EQ(getcurrentwindow(), -3);
        setcurrentwindow(home);
    };
    std::vector<Case> cases;
    // -3, -2 and -1 name no window just as the extremes do.
    for (int number : {kMin, -3, -2, -1, kMax}) {
        cases.push_back({named("setcurrentwindow", number), [=, this] {
                             setcurrentwindow(number);
                             EXPECT_EQ(getcurrentwindow(), home);
                         }});
    }
    for (int number : {kMin, -3, kMax}) {
        cases.push_back({named("closegraph", number), [=] { closegraph(number); }});
    }
    cases.push_back({"the window number after the last", [this] {
                         // BGI__WindowCount is one past the last window number.
                         setcurrentwindow(BGI__WindowCount);
                         closegraph(BGI__WindowCount);
                         EXPECT_EQ(getcurrentwindow(), home);
                     }});
    cases.push_back({"a closed window's number", [this] {
                         const int closed = initwindow(30, 20, "closed");
                         ASSERT_GE(closed, 0);
                         closegraph(closed);
                         setcurrentwindow(home);
                         setcurrentwindow(closed);
                         EXPECT_EQ(getcurrentwindow(), home);
                         // Closing the same number a second time must change nothing either.
                         closegraph(closed);
                     }});
    for (int page : {kMin, -1, 4, kMax}) {
        cases.push_back({named("setactivepage", page), [=] {
                             // 2 is a real page, so a refused page shows as the active page
                             // staying at 2.
                             setactivepage(2);
                             setactivepage(page);
                             EXPECT_EQ(getactivepage(), 2);
                         }});
        cases.push_back({named("setvisualpage", page), [=] {
                             setvisualpage(page);
                             // The visible page stays 0 and no repaint is asked for.
                             EXPECT_EQ(getvisualpage(), 0);
                             EXPECT_TRUE(takeRepaints().empty());
                         }});
    }
    const struct {
        const char* name;
        int width, height;
    } sizes[] = {
        {"0 by 0", 0, 0},
        {"1 by 0", 1, 0},
        {"0 by 1", 0, 1},
    };
    for (const auto& size : sizes) {
        cases.push_back({std::string("initwindow ") + size.name, [=] {
                             // A window with no pixels still opens; getmaxx or getmaxy is then -1.
                             openAndClose([&] { return initwindow(size.width, size.height); },
                                          size.width, size.height);
                         }});
    }
    // Sides no page can have: the window is refused (with the error box) and nothing of it
    // is left behind, which the leak check at exit sees.
    const struct {
        const char* name;
        int width, height;
    } refused[] = {
        {"-1 by 10", -1, 10},
        {"10 by -1", 10, -1},
        {"INT_MIN by INT_MIN", kMin, kMin},
        {"INT_MAX by 10", kMax, 10},
        {"10 by INT_MAX", 10, kMax},
        {"INT_MAX by INT_MAX", kMax, kMax},
    };
    for (const auto& size : refused) {
        cases.push_back({std::string("initwindow ") + size.name, [=, this] {
                             // -1 for refused sides, and the fixture's window stays current.
                             EXPECT_EQ(initwindow(size.width, size.height), -1);
                             EXPECT_EQ(getcurrentwindow(), home);
                         }});
    }
    for (int position : kExtremes) {
        cases.push_back({named("initwindow at", position), [=] {
                             // The y position is ~position, pairing each extreme with another.
                             openAndClose(
                                 [&] { return initwindow(20, 10, nullptr, position, ~position); },
                                 20, 10);
                         }});
    }
    cases.push_back({"initgraph with null driver and mode", [=] {
                         openAndClose(
                             [] {
                                 initgraph(nullptr, nullptr);
                                 return getcurrentwindow();
                             },
                             640, 480);
                     }});
    for (int value : kExtremes) {
        cases.push_back({named("initgraph driver and mode", value), [=] {
                             int driver = value, mode = value;
                             // Unknown drivers take the CGA sizes; a mode a driver lacks, 0 by 0.
                             const bool detect = value == 0;
                             openAndClose(
                                 [&] {
                                     initgraph(&driver, &mode);
                                     EXPECT_EQ(graphresult(), detect ? grOk : grInvalidDriver);
                                     return getcurrentwindow();
                                 },
                                 detect ? 640 : 0, detect ? 480 : 0);
                         }});
    }
    // Only the time and the drawing afterwards are checked.
    cases.push_back({"showerrorbox with no message", [] { showerrorbox(nullptr); }});
    runEach(cases);
}

}  // namespace
}  // namespace drawing_test
