// The calls old programs take for granted (graphics.h's block for them), without a display: the
// key state that GetKeyState and GetAsyncKeyState report from a window's key-down and key-up
// messages, their answers with no window open, and itoa.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>

#include "child.h"
#include "headless_windows.h"
#include "platform/user/injected_input.h"

namespace {

class OldCalls : public ::testing::Test {
protected:
    void SetUp() override {
        initwindow(60, 40, "old calls");
        window = BGI__GetWindowDataPtr()->window;
    }
    void TearDown() override { closegraph(-2); }

    void press(int key) { platform::input::keyDown(window, platform::UINT(key), 0); }
    void release(int key) {
        platform::PostMessageA(window, platform::WM_KEYUP, platform::WPARAM(key),
                               platform::LPARAM(0xC0000001u));
    }

    HWND window = nullptr;
};

constexpr short kDown = short(0x8000);

}  // namespace

TEST_F(OldCalls, KeyStateFollowsPressesRepeatsAndReleases) {
    EXPECT_EQ(GetKeyState('A'), 0);
    EXPECT_EQ(GetAsyncKeyState('A'), 0);

    press('A');
    ASSERT_TRUE(eventually([] { return GetKeyState('A') < 0; }));
    EXPECT_EQ(GetKeyState('A'), short(kDown | 1));       // down, toggled on
    EXPECT_EQ(GetAsyncKeyState('A'), short(kDown | 1));  // down, pressed since the last call
    EXPECT_EQ(GetAsyncKeyState('A'), kDown);             // the press was reported once

    // A held key repeats its key-down: pressed again, but it does not toggle.
    press('A');
    ASSERT_TRUE(eventually([] { return GetAsyncKeyState('A') == short(kDown | 1); }));
    EXPECT_EQ(GetKeyState('A'), short(kDown | 1));

    release('A');
    ASSERT_TRUE(eventually([] { return GetKeyState('A') >= 0; }));
    EXPECT_EQ(GetKeyState('A'), 1);  // up, still toggled on
    EXPECT_EQ(GetAsyncKeyState('A'), 0);

    // A tap over before anyone looks: up again, toggled off, and reported once as pressed.
    press('A');
    release('A');
    ASSERT_TRUE(eventually([] { return GetKeyState('A') == 0; }));
    EXPECT_EQ(GetAsyncKeyState('A'), 1);
    EXPECT_EQ(GetAsyncKeyState('A'), 0);

    for (int untouched : {int('B'), int(VK_LEFT), int(VK_SHIFT)}) {
        EXPECT_EQ(GetKeyState(untouched), 0) << untouched;
        EXPECT_EQ(GetAsyncKeyState(untouched), 0) << untouched;
    }
}

TEST_F(OldCalls, EachWindowKeepsTheKeysItHasSeen) {
    const int first = getcurrentwindow();
    press(VK_LEFT);
    ASSERT_TRUE(eventually([] { return GetKeyState(VK_LEFT) < 0; }));
    const int second = initwindow(60, 40, "other");
    EXPECT_EQ(GetKeyState(VK_LEFT), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_LEFT), 0);
    setcurrentwindow(first);
    EXPECT_EQ(GetKeyState(VK_LEFT), short(kDown | 1));
    closegraph(second);
}

TEST_F(OldCalls, KeysOutsideTheTableReadAsUp) {
    for (int key : {INT_MIN, -1, 0, 256, 0x10000}) {
        EXPECT_EQ(GetKeyState(key), 0) << key;
        EXPECT_EQ(GetAsyncKeyState(key), 0) << key;
    }
}

TEST(OldCallsWithoutAWindow, KeyStateReadsAsUpAndTheProgramGoesOn) {
    // Unlike the drawing calls, asking for key state with no window must not end the program:
    // the body returning shows as the child's status 99.
    const std::function<void()> cases[] = {
        [] {
            GetKeyState('A');
            GetAsyncKeyState(VK_ESCAPE);
        },  // before any window
        [] {
            initwindow(40, 30, "t");
            platform::input::keyDown(BGI__GetWindowDataPtr()->window, 'A', 'a');
            eventually([] { return GetKeyState('A') < 0; });
            closegraph();
            if (GetKeyState('A') != 0 || GetAsyncKeyState('A') != 0) _exit(1);
        },
    };
    for (const auto& body : cases) {
        const ChildResult child = runInChild(body);
        EXPECT_TRUE(child.exited);
        EXPECT_EQ(child.status, 99) << child.errorOutput;
    }
}

TEST(OldCallsItoa, WritesDigitsInTheRadix) {
    const struct {
        int value;
        int radix;
        const char* text;
    } cases[] = {
        {0, 10, "0"},
        {255, 16, "ff"},
        {-42, 10, "-42"},
        {INT_MIN, 10, "-2147483648"},
        {INT_MAX, 36, "zik0zj"},
        {5, 2, "101"},
        {-1, 16, "ffffffff"},  // other radixes write the bits, unsigned
        {-1, 2, "11111111111111111111111111111111"},
        {35, 36, "z"},
        {12, 1, ""},  // radixes outside 2..36 write nothing
        {12, 37, ""},
    };
    for (const auto& c : cases) {
        char buffer[40];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(itoa(c.value, buffer, c.radix), buffer);
        EXPECT_STREQ(buffer, c.text) << c.value << " radix " << c.radix;
    }
}

TEST_F(OldCalls, ExtendedKeysArriveAsZeroAndTheirKeyName) {
    const struct {
        int virtualKey;
        int code;
    } cases[] = {
        {VK_UP, KEY_UP},         {VK_DOWN, KEY_DOWN},    {VK_LEFT, KEY_LEFT},
        {VK_RIGHT, KEY_RIGHT},   {VK_HOME, KEY_HOME},    {VK_END, KEY_END},
        {VK_PRIOR, KEY_PGUP},    {VK_NEXT, KEY_PGDN},    {VK_INSERT, KEY_INSERT},
        {VK_DELETE, KEY_DELETE}, {VK_CLEAR, KEY_CENTER}, {VK_F1, KEY_F1},
        {VK_F5, KEY_F5},         {VK_F9, KEY_F9},
    };
    for (const auto& c : cases) {
        press(c.virtualKey);
        EXPECT_EQ(getch(), 0) << c.virtualKey;
        EXPECT_EQ(getch(), c.code) << c.virtualKey;
    }
}

TEST(OldCallsTickCount, CountsMillisecondsSteadily) {
    const unsigned int before = GetTickCount();
    delay(50);
    const unsigned int elapsed = GetTickCount() - before;  // unsigned: right across the wrap too
    EXPECT_GE(elapsed, 50u);
    EXPECT_LT(elapsed, 5000u);
}

// Drivers and stroked fonts that old programs load: nothing is read, and each answer lets the
// program go on with the built-in ones.
TEST(OldCallsDriversAndFonts, AnswerWithTheBuiltInOnes) {
    const struct {
        const char* name;
        int font;
    } fonts[] = {
        {"TRIP.CHR", TRIPLEX_FONT},
        {"c:\\tc\\bgi\\litt.chr", SMALL_FONT},
        {"/usr/share/fonts/Sans.Chr", SANS_SERIF_FONT},
        {"GOTH", GOTHIC_FONT},
        {"A:SCRI.CHR", SCRIPT_FONT},
        {"simp.chr", SIMPLEX_FONT},
        {"TSCR.CHR", TRIPLEX_SCR_FONT},
        {"LCOM.CHR", COMPLEX_FONT},
        {"EURO.CHR", EUROPEAN_FONT},
        {"BOLD.CHR", BOLD_FONT},
        {"MYFONT.CHR", DEFAULT_FONT},
        {"TRIPLEX.CHR", DEFAULT_FONT},
        {"TRIP\\", DEFAULT_FONT},
        {"", DEFAULT_FONT},
        {nullptr, grError},
    };
    for (const auto& f : fonts)
        EXPECT_EQ(installuserfont(f.name), f.font) << (f.name ? f.name : "null");

    static char linkedImage[64];
    EXPECT_EQ(registerbgifont(linkedImage), DEFAULT_FONT);
    EXPECT_EQ(registerbgifont(nullptr), grError);
    EXPECT_EQ(registerbgidriver(linkedImage), 0);
    EXPECT_EQ(registerbgidriver(nullptr), grError);
    EXPECT_EQ(installuserdriver(nullptr, nullptr), grError);

    const unsigned int before = setgraphbufsize(8192);
    EXPECT_EQ(setgraphbufsize(before), 8192u);

    // The driver number installuserdriver gives opens the default screen without an error.
    int driver = installuserdriver("SVGA256", [] { return 2; });
    int mode = 2;
    initgraph(&driver, &mode, "C:\\TC\\BGI");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 479);
    closegraph(ALL_WINDOWS);
    EXPECT_EQ(getcurrentwindow(), NO_CURRENT_WINDOW);
}
