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
#include "platform/user/headless/headless.h"

namespace {

class OldCalls : public ::testing::Test {
protected:
    void SetUp() override {
        initwindow(60, 40, "old calls");
        window = BGI__GetWindowDataPtr()->window;
    }
    void TearDown() override { closegraph(-2); }

    void press(int key) { platform::headless::pressKey(window, platform::UINT(key), 0); }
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
    EXPECT_EQ(GetKeyState('A'), short(kDown | 1));  // down, toggled on
    EXPECT_EQ(GetAsyncKeyState('A'), short(kDown | 1));  // down, pressed since the last call
    EXPECT_EQ(GetAsyncKeyState('A'), kDown);  // the press was reported once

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
        [] { GetKeyState('A'); GetAsyncKeyState(VK_ESCAPE); },  // before any window
        [] {
            initwindow(40, 30, "t");
            platform::headless::pressKey(BGI__GetWindowDataPtr()->window, 'A', 'a');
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
