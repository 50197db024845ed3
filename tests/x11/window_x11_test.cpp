// Windows on a real X server: size and title, keys typed through XTest, closing, and the picture
// on screen repainted from the visible page.
#include <gtest/gtest.h>  // before Xlib, whose None macro breaks it

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

#include "child.h"
#include "headless_windows.h"
#include "x11probe.h"

using namespace std::chrono_literals;

namespace {

// Checks windows opened by initwindow against a real X server, as seen from a second X connection:
// the fixture's probe finds windows by title, reads their size and pixels, taps keys through XTest
// and asks windows to close. Tests wait for a window to be found before typing or reading pixels,
// and TearDown calls closegraph(-2) after each fixture test. Pictures are written straight into
// pages with fillPage and put on screen with refreshallbgi. The close tests run in a child
// process, since a close request may end the whole process.
class X11Window : public ::testing::Test {
protected:
    void TearDown() override { closegraph(-2); }
    X11Probe probe;
};

// Fills a rectangle of a page straight through the page's device context.
void fillPage(int page, int left, int top, int right, int bottom, std::uint32_t pixel) {
    // Rows run from top to bottom-1 and columns from left to right-1, so the call (20, 30, 60, 70)
    // fills 40 by 40 pixels, and (40, 50) lies inside that area.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) setPagePixel(page, x, y, pixel);
}

}  // namespace

TEST_F(X11Window, OpensWithTheClientSizeAndTitleAsked) {
    // Numbers follow on from any window the process opened before.
    const int first = initwindow(320, 200, "Korvex size probe");
    EXPECT_GE(first, 0);
    // The second window's number must be exactly one more than the first's; only the first
    // window's size is checked.
    EXPECT_EQ(initwindow(100, 80, "Korvex second probe"), first + 1);
    int width = 0, height = 0;
    const auto window = probe.findWindow("Korvex size probe");
    ASSERT_NE(window, 0u);
    probe.size(window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_NE(probe.findWindow("Korvex second probe"), 0u);
}

TEST_F(X11Window, TypedKeysArriveAsTheirCodes) {
    initwindow(200, 100, "Korvex keys");
    const auto window = probe.findWindow("Korvex keys");
    ASSERT_NE(window, 0u);
    std::this_thread::sleep_for(100ms);  // the window takes the focus once it is mapped

    EXPECT_EQ(kbhit(), 0);
    probe.tap(XK_Left);
    ASSERT_TRUE(eventually([] { return kbhit() == 1; }));
    // kbhit reads 1 once the Left arrow is waiting; the key then gives two getch codes, 0 and then
    // 75, and kbhit reads 0 again only after both are read.
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 75);
    EXPECT_EQ(kbhit(), 0);

    struct Case {
        unsigned long keysym;
        bool shift;
        std::vector<int> codes;
    } cases[] = {
        {XK_F1, false, {0, 59}},
        {XK_Return, false, {13}},
        {XK_space, false, {32}},
        {XK_K, true, {'K'}},
        {XK_k, false, {'k'}},
        {XK_Escape, false, {27}},
        {XK_Home, false, {0, 71}},
        {XK_Delete, false, {0, 83}},
        {XK_eacute, false, {int(static_cast<signed char>(0xE9))}},
    };
    // Each key is tapped and all of its codes are read before the next key. F1, Home and Delete
    // give 0 and then a second code. The é keysym is expected as the byte 0xE9 read as a signed
    // char, which is -23.
    for (const Case& c : cases) {
        probe.tap(c.keysym, c.shift);
        for (int code : c.codes) EXPECT_EQ(getch(), code) << "keysym " << c.keysym;
    }
    EXPECT_EQ(kbhit(), 0);
}

TEST_F(X11Window, AWaitingGetchWakesAtOnce) {
    initwindow(200, 100, "Korvex wake");
    ASSERT_NE(probe.findWindow("Korvex wake"), 0u);
    std::this_thread::sleep_for(100ms);
    std::chrono::steady_clock::time_point pressed;
    // The typist taps from its own connection after 100 ms and stamps the time just before the
    // tap; join makes that stamp visible here.
    std::thread typist([&] {
        std::this_thread::sleep_for(100ms);
        X11Probe other;
        pressed = std::chrono::steady_clock::now();
        other.tap(XK_F1);
    });
    EXPECT_EQ(getch(), 0);
    const auto woke = std::chrono::steady_clock::now();
    EXPECT_EQ(getch(), 59);
    typist.join();
    // The first getch must return within 200 ms of the tap, so a waiting getch may not sleep
    // through the key.
    EXPECT_LT(woke - pressed, 200ms);
}

// Asks, from another X connection as a window manager would, for the titled window to close.
static void closeSoon(const char* title) {
    std::thread([title] {
        X11Probe probe;
        probe.requestClose(probe.findWindow(title));
    }).detach();
}

TEST(X11Close, TheCloseButtonEndsTheProgramOnlyWhenAskedTo) {
    const ChildResult ends = runInChild([] {
        initwindow(120, 80, "Korvex closes");
        closeSoon("Korvex closes");
        // getch never returns normally in this child; exit status 0 has to come from the close
        // request.
        getch();  // the window thread ends the process from here
    });
    EXPECT_TRUE(ends.exited);
    EXPECT_EQ(ends.status, 0) << ends.errorOutput;

    const ChildResult stays = runInChild([] {
        // With the last two arguments false, the close request must leave the window up and
        // current: the child exits with 7 only if, 500 ms later, the window is still found and is
        // still the current window.
        const int number = initwindow(120, 80, "Korvex stays", 0, 0, false, false);
        closeSoon("Korvex stays");
        std::this_thread::sleep_for(500ms);
        X11Probe probe;
        std::exit(probe.findWindow("Korvex stays", 0) != 0 && getcurrentwindow() == number ? 7 : 8);
    });
    EXPECT_TRUE(stays.exited);
    EXPECT_EQ(stays.status, 7) << stays.errorOutput;
}

TEST_F(X11Window, ExposedAreasAreRepaintedFromTheVisiblePage) {
    initwindow(200, 150, "Korvex expose");
    const auto window = probe.findWindow("Korvex expose");
    ASSERT_NE(window, 0u);
    fillPage(0, 20, 30, 60, 70, 0x3366CC);
    refreshallbgi();
    ASSERT_TRUE(probe.waitForPixel(window, 40, 50, 0x3366CC));

    // Cover the window, paint the cover white, then take it away: the page comes back.
    Display* display = probe.display();
    XSetWindowAttributes attributes{};
    // override_redirect keeps a window manager from moving or decorating the cover, so it lies
    // exactly over the window at the root coordinates that XTranslateCoordinates gives.
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY,
                          &child);
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), rootX, rootY, 200, 150,
                                       0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    std::this_thread::sleep_for(100ms);
    XDestroyWindow(display, cover);
    XSync(display, False);
    EXPECT_TRUE(probe.waitForPixel(window, 40, 50, 0x3366CC));
    // (100, 100) lies outside the filled area and must come back black, not left white by the
    // cover.
    EXPECT_TRUE(probe.waitForPixel(window, 100, 100, 0x000000));
}

TEST_F(X11Window, AHiddenPageShowsOnlyWhenMadeVisible) {
    initwindow(200, 150, "Korvex hidden page");
    const auto window = probe.findWindow("Korvex hidden page");
    ASSERT_NE(window, 0u);
    fillPage(2, 0, 0, 50, 50, 0xFF0000);
    refreshallbgi();
    std::this_thread::sleep_for(100ms);
    // Page 2 is not the visible page yet, so refreshallbgi leaves the window black at (10, 10).
    EXPECT_EQ(probe.pixel(window, 10, 10), 0x000000u);
    setvisualpage(2);
    EXPECT_TRUE(probe.waitForPixel(window, 10, 10, 0xFF0000));
}

TEST_F(X11Window, TheMenuKeyOpensTheWindowMenu) {
    initwindow(200, 150, "Korvex menu key");
    ASSERT_NE(probe.findWindow("Korvex menu key"), 0u);
    std::this_thread::sleep_for(100ms);
    probe.tap(XK_Menu);
    const auto menu = probe.findWindow("Korvex menu");
    EXPECT_NE(menu, 0u);
    // Escape closes the menu that the Menu key opened.
    probe.tap(XK_Escape);
    EXPECT_EQ(kbhit(), 0);  // neither key reached the program
}
