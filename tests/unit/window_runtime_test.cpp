// The window runtime without a display: the window table and current window, closing, pages,
// refresh requests, the drawing lock's time limit, and the paths that end the program.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "child.h"
#include "headless_windows.h"
#include "platform/user/injected_input.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kNoWindow =
    "Drawing operation was attempted when there was no current window.";

class WindowRuntime : public ::testing::Test {
protected:
    void TearDown() override { closegraph(-2); }
};

std::vector<RECT> invalidations;
std::mutex invalidationsLock;
void recordInvalidation(HWND, const RECT* rect) {
    std::lock_guard guard(invalidationsLock);
    invalidations.push_back(rect ? *rect : RECT{-1, -1, -1, -1});
}
std::vector<RECT> takeInvalidations() {
    std::lock_guard guard(invalidationsLock);
    return std::exchange(invalidations, {});
}

// A global with a destructor, as a program's board or palette is: the exit's static clean-up frees
// it, so a thread still drawing from it then would read freed memory.
std::vector<int> programColours = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// An error: the program ends with status 1, so that shells and makefiles see the failure.
TEST(NoCurrentWindow, DrawingEndsTheProgramWithStatusOneAndTheMessage) {
    const std::function<void()> cases[] = {
        [] { getch(); },  // before any window
        [] { getmaxx(); },
        [] {
            initwindow(40, 30, "t");
            closegraph();
            setactivepage(1);
        },  // after the only one
        [] {
            closegraph(initwindow(40, 30, "t"));
            kbhit();
        },
    };
    for (const auto& body : cases) {
        const ChildResult child = runInChild(body);
        EXPECT_TRUE(child.exited);
        EXPECT_EQ(child.status, 1);
        EXPECT_NE(child.errorOutput.find(kNoWindow), std::string::npos) << child.errorOutput;
    }
}

TEST_F(WindowRuntime, NumbersGrowAndAreNeverReused) {
    EXPECT_EQ(getcurrentwindow(), -3);
    const int first = initwindow(100, 80, "one");
    const int second = initwindow(120, 90, "two");
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(getcurrentwindow(), second);
    EXPECT_EQ(getmaxx(), 119);

    closegraph(first);  // not the current one: the current window stays
    EXPECT_EQ(getcurrentwindow(), second);
    const int third = initwindow(50, 50, "three");
    EXPECT_EQ(third, second + 1);

    for (int bad : {-5, -1, first, third + 1, 1000}) {
        setcurrentwindow(bad);
        EXPECT_EQ(getcurrentwindow(), third) << bad;
    }
    setcurrentwindow(second);
    EXPECT_EQ(getcurrentwindow(), second);

    closegraph(-2);
    EXPECT_EQ(getcurrentwindow(), -3);
    closegraph(-2);  // nothing left: nothing happens
    closegraph(-1);
}

TEST_F(WindowRuntime, InitgraphPicksTheModeSizeAndReportsUnknownDrivers) {
    struct Case {
        int driver, mode, width, height, result;
    } cases[] = {
        {DETECT, 0, 640, 480, grOk},    {CGA, CGAHI, 640, 200, grOk},
        {MCGA, MCGAHI, 640, 480, grOk}, {EGA, EGAHI, 640, 350, grOk},
        {EGAMONO, 7, 640, 350, grOk},   {IBM8514, 1, 1024, 768, grOk},
        {HERCMONO, 0, 720, 348, grOk},  {ATT400, 5, 640, 400, grOk},
        {VGA, VGAMED, 640, 350, grOk},  {PC3270, 9, 720, 350, grOk},
        {VGA, 3, 0, 0, grOk},           {42, 4, 640, 200, grInvalidDriver},
    };
    for (const Case& c : cases) {
        int driver = c.driver, mode = c.mode;
        initgraph(&driver, &mode, "");
        EXPECT_EQ(getmaxx() + 1, c.width) << c.driver << "/" << c.mode;
        EXPECT_EQ(getmaxy() + 1, c.height) << c.driver << "/" << c.mode;
        EXPECT_EQ(graphresult(), c.result) << c.driver;
        if (c.driver == DETECT) {
            EXPECT_EQ(driver, VGA);
            EXPECT_EQ(mode, VGAHI);
        }
        closegraph();
    }
}

TEST_F(WindowRuntime, KeysArriveAsTheirCodesInOrder) {
    initwindow(60, 40, "keys");
    HWND window = BGI__GetWindowDataPtr()->window;
    using platform::input::keyDown;
    EXPECT_EQ(kbhit(), 0);
    keyDown(window, platform::VK_LEFT, 0);
    keyDown(window, platform::VK_F1, 0);
    keyDown(window, platform::VK_F9, 0);
    keyDown(window, platform::VK_CLEAR, 0);
    keyDown(window, platform::VK_RETURN, 13);
    keyDown(window, platform::VK_SPACE, ' ');
    keyDown(window, 'K', 'K');
    keyDown(window, 0, 0xE9);              // a Latin-1 letter above 127
    keyDown(window, platform::VK_F10, 0);  // produces no code
    keyDown(window, platform::VK_SHIFT, 0);
    keyDown(window, 'A', 1);  // Ctrl+A
    ASSERT_TRUE(eventually([] { return kbhit() == 1; }));
    const int expected[] = {0, 75, 0, 59, 0, 67, 0, 76, 13, 32, 'K', int(char(0xE9)), 1};
    for (int code : expected) EXPECT_EQ(getch(), code);
    EXPECT_LT(int(char(0xE9)), 0);
    EXPECT_EQ(kbhit(), 0);
}

TEST_F(WindowRuntime, AWaitingGetchWakesWhenAKeyArrives) {
    initwindow(60, 40, "wait");
    HWND window = BGI__GetWindowDataPtr()->window;
    std::thread presser([window] {
        std::this_thread::sleep_for(50ms);
        platform::input::keyDown(window, 'X', 'x');
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(getch(), 'x');
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    presser.join();
}

TEST(WindowClose, ClosingEndsTheProgramOnlyWhenAskedTo) {
    const ChildResult ends = runInChild([] {
        initwindow(60, 40, "closes", 0, 0, false, true);
        platform::input::requestClose(BGI__GetWindowDataPtr()->window);
        getch();  // waits until the window thread ends the process
    });
    EXPECT_TRUE(ends.exited) << ends.errorOutput;
    EXPECT_EQ(ends.status, 0) << ends.errorOutput;

    const ChildResult stays = runInChild([] {
        const int number = initwindow(60, 40, "stays", 0, 0, false, false);
        HWND window = BGI__GetWindowDataPtr()->window;
        platform::input::requestClose(window);
        platform::input::keyDown(window, 'Q', 'q');  // queued after the close request
        const int key = getch();
        std::exit(key == 'q' && platform::IsWindow(window) && getcurrentwindow() == number ? 7 : 8);
    });
    EXPECT_TRUE(stays.exited) << stays.errorOutput;
    EXPECT_EQ(stays.status, 7) << stays.errorOutput;
}

// The close that ends the program holds the other threads still before the static clean-up,
// whatever each is doing: drawing from a global in a tight loop, pausing in delay, or sleeping
// outside the library. One thread at a time sets the window's colour, as the drawing state
// belongs to one program thread. The exit is the normal one (status 0, no sanitizer report), not
// the watchdog's five seconds later.
TEST(WindowClose, TheCloseThatEndsTheProgramHoldsThreadsDrawingFromGlobals) {
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const auto start = std::chrono::steady_clock::now();
        const ChildResult ends = runInChild([] {
            initwindow(60, 40, "held", 0, 0, false, true);
            static std::atomic<int> drawing{0};
            std::thread([] {
                ++drawing;
                for (int i = 0;; ++i) {
                    for (int colour : programColours) {
                        setcolor(colour);
                        line(0, i % 40, 59, colour);
                    }
                }
            }).detach();
            std::thread([] {
                ++drawing;
                for (int i = 0;; ++i) {
                    putpixel(i % 60, 0, programColours[std::size_t(i) % programColours.size()]);
                    delay(1);
                }
            }).detach();
            while (drawing.load() < 2) std::this_thread::sleep_for(1ms);
            platform::input::requestClose(BGI__GetWindowDataPtr()->window);
            std::this_thread::sleep_for(15s);
        });
        EXPECT_TRUE(ends.exited) << ends.errorOutput;
        EXPECT_EQ(ends.status, 0) << ends.errorOutput;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    }
}

TEST_F(WindowRuntime, PagesAndSwapping) {
    initwindow(80, 60, "pages", 0, 0, true);
    EXPECT_EQ(getvisualpage(), 0);
    EXPECT_EQ(getactivepage(), 1);  // double buffered: drawing starts on page 1
    setactivepage(4);
    setvisualpage(-1);
    EXPECT_EQ(getactivepage(), 1);
    EXPECT_EQ(getvisualpage(), 0);
    swapbuffers();
    EXPECT_EQ(getvisualpage(), 1);
    EXPECT_EQ(getactivepage(), 0);
    setactivepage(3);
    swapbuffers();
    EXPECT_EQ(getvisualpage(), 1);
    EXPECT_EQ(getactivepage(), 0);
}

std::atomic<bool> handlerEntered{false}, handlerMayReturn{false};
void blockingHandler(int, int) {
    handlerEntered = true;
    while (!handlerMayReturn) std::this_thread::sleep_for(1ms);
}

// A flip waits for the window thread to take the frame before it, but a window thread held up
// elsewhere (here in the program's own mouse handler) holds the animation back once, not at every
// flip; once it is back, its paint shows the last frame.
TEST_F(WindowRuntime, FlipsGoOnWhileTheWindowThreadIsBusy) {
    initwindow(80, 60, "busy", 0, 0, true);
    handlerEntered = false;
    handlerMayReturn = false;
    registermousehandler(WM_LBUTTONDOWN, blockingHandler);
    platform::input::mouse(BGI__GetWindowDataPtr()->window, WM_LBUTTONDOWN, 5, 5);
    ASSERT_TRUE(eventually([] { return handlerEntered.load(); }));

    constexpr int kFlips = 40;  // each would wait 17 ms: at least 680 ms in all
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFlips; ++i) {
        setbkcolor(i % 2 ? COLOR(255, 0, 0) : COLOR(0, 0, 255));
        cleardevice();
        swapbuffers();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    handlerMayReturn = true;
    EXPECT_LT(took, 400ms);
    // The last frame (kFlips - 1 is odd: red) reaches the screen once the thread is back.
    EXPECT_TRUE(eventually([] { return screenPixel(40, 30) == 0xFF0000; }));
}

TEST_F(WindowRuntime, TheScreenShowsTheVisiblePageOnly) {
    initwindow(80, 60, "screen");
    const std::uint32_t red = 0xFF0000;
    setPagePixel(1, 5, 6, red);  // a hidden page
    refreshallbgi();
    ASSERT_TRUE(eventually([] { return screenPixel(0, 0) == 0x000000; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(screenPixel(5, 6), 0x000000u);
    setvisualpage(1);
    EXPECT_TRUE(eventually([&] { return screenPixel(5, 6) == red; }));
}

TEST_F(WindowRuntime, RefreshRequestsFollowThePagesAndTheRefreshFlag) {
    initwindow(80, 60, "refresh");
    platform::observeInvalidations(recordInvalidation);
    takeInvalidations();

    refreshbgi(10, 10, 0, 0);
    auto seen = takeInvalidations();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(sameRect(seen[0], {0, 0, 10, 10}));

    setrefreshingbgi(false);
    EXPECT_FALSE(getrefreshingbgi());
    RECT touched{1, 2, 3, 4};
    RefreshWindow(&touched);
    EXPECT_TRUE(takeInvalidations().empty());
    refreshallbgi();  // the whole window, whatever the flag says
    seen = takeInvalidations();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].left, -1);
    refreshbgi(0, 0, 5, 5);  // does not consult the flag either
    EXPECT_EQ(takeInvalidations().size(), 1u);

    setrefreshingbgi(true);
    setactivepage(1);  // drawing on a page that is not shown repaints nothing
    RefreshWindow(&touched);
    refreshbgi(0, 0, 5, 5);
    refreshallbgi();
    EXPECT_TRUE(takeInvalidations().empty());
    platform::observeInvalidations(nullptr);
}

// A drawing call inside the area asked for since the last paint began adds nothing to the
// update; once that paint has begun, the next call asks for a paint of its own, so every pixel
// drawn reaches the screen.
TEST_F(WindowRuntime, DrawingInsideARepaintAlreadyAskedForReachesTheScreen) {
    initwindow(80, 60, "merged");
    putpixel(70, 50, COLOR(0, 255, 0));
    refreshbgi(0, 0, 79, 59);
    ASSERT_TRUE(eventually([] { return screenPixel(70, 50) == 0x00FF00; }));
    putpixel(10, 10, COLOR(255, 0, 0));  // inside what was asked for, whose paint is done
    EXPECT_TRUE(eventually([] { return screenPixel(10, 10) == 0xFF0000; }));
    auto colourAt = [](int x) { return x % 2 ? 0x0000FFu : 0xFFFF00u; };
    for (int x = 0; x < 80; ++x) {
        const std::uint32_t rgb = colourAt(x);
        putpixel(x, 20, COLOR(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
    EXPECT_TRUE(eventually([&] {
        for (int x = 0; x < 80; ++x)
            if (screenPixel(x, 20) != colourAt(x)) return false;
        return true;
    }));
}

TEST_F(WindowRuntime, ABusyDrawingLockMakesCallsGiveUpAfterTheirWait) {
    initwindow(80, 60, "lock");
    platform::observeInvalidations(recordInvalidation);
    takeInvalidations();
    WindowData* data = BGI__GetWindowDataPtr();
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        platform::WaitForSingleObject(data->drawMutex, platform::INFINITE);
        held = true;
        while (!release) std::this_thread::sleep_for(5ms);
        platform::ReleaseMutex(data->drawMutex);
    });
    ASSERT_TRUE(eventually([&] { return held.load(); }));
    const auto start = std::chrono::steady_clock::now();
    refreshbgi(0, 0, 10, 10);
    const auto waited = std::chrono::steady_clock::now() - start;
    release = true;
    holder.join();
    EXPECT_GE(waited, 4900ms);
    EXPECT_LT(waited, 8s);
    EXPECT_TRUE(takeInvalidations().empty());
    EXPECT_EQ(graphresult(), grError);
    platform::observeInvalidations(nullptr);
}

// The drawing lock handed to the window thread that is closing the window: that thread frees the
// lock as soon as it is done, while the program's release may still be finishing. Run under the
// sanitizers, a release that touched the lock after handing it over is reported.
TEST_F(WindowRuntime, ReleasingTheLockToAClosingWindowTouchesNothingFreed) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_GE(initwindow(60, 40, "hand-over"), 0);
        HWND window = BGI__GetWindowDataPtr()->window;
        ASSERT_NE(BGI__GetKorvexDC(window), nullptr);
        platform::InvalidateFrame(window);           // the paint queues for the lock
        std::thread closer([] { closegraph(-1); });  // the destroy queues behind the paint
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 4));
        BGI__ReleaseKorvexDC(window);
        closer.join();
    }
}
