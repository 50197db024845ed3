// What reaches a real X server's screen, and when: after a burst of drawing with automatic
// refresh on, the window shows the visible page within one refresh interval of the last call;
// with automatic refresh off, nothing drawn shows until refreshallbgi; a double-buffered
// animation shows whole frames only.
// clang-format off
#include <gtest/gtest.h>  // before Xlib, whose None macro breaks it
// clang-format on

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "headless_windows.h"
#include "platform/gdi/objects.h"
#include "platform/user/user.h"
#include "platform/user/window.h"
#include "x11probe.h"

using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 320, kHeight = 240;
// The X server's own share: a paint due at the end of the interval still has to be drawn.
constexpr auto kServerTime = 15ms;

class X11Refresh : public ::testing::Test {
protected:
    void TearDown() override { closegraph(-2); }

    // Opens the window and waits until the repaints its mapping asked for are over: a paint
    // shows the page as it is when the server draws it.
    unsigned long open(const char* title) {
        initwindow(kWidth, kHeight, title);
        const auto window = probe.findWindow(title);
        const HWND handle = BGI__GetWindowDataPtr()->window;
        if (!window || !probe.waitForFocus(window) ||
            !eventually([&] { return platform::presentCount(handle) > 0; }))
            return 0;
        long seen = -1;
        while (seen != platform::presentCount(handle)) {
            seen = platform::presentCount(handle);
            std::this_thread::sleep_for(50ms);
        }
        return window;
    }

    // The visible page's pixels, read under the drawing lock so that no call is half done.
    // Row by row, so that the copy takes no time worth counting even under a sanitizer.
    static std::vector<std::uint32_t> visiblePage() {
        std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
        WindowData* data = BGI__GetWindowDataPtr();
        HDC lock = BGI__GetKorvexDC();
        const platform::Bitmap& page = *data->pageDC[data->visiblePage]->bitmap;
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(page.row(y), kWidth, pixels.begin() + std::ptrdiff_t(y) * kWidth);
        if (lock) BGI__ReleaseKorvexDC();
        return pixels;
    }

    // Reads the window back until it shows exactly `page`: when the last read that did not
    // show it began (`since` when the first read did), or nullopt when none did within a
    // second. Every read begun later showed the page, however long a read takes.
    std::optional<std::chrono::steady_clock::time_point> lastMiss(
        unsigned long window, const std::vector<std::uint32_t>& page,
        std::chrono::steady_clock::time_point since) {
        auto miss = since;
        const auto giveUp = std::chrono::steady_clock::now() + 1s;
        while (std::chrono::steady_clock::now() < giveUp) {
            const auto readAt = std::chrono::steady_clock::now();
            if (probe.picture(window, 0, 0, kWidth, kHeight).pixels == page) return miss;
            miss = readAt;
            std::this_thread::sleep_for(1ms);
        }
        return std::nullopt;
    }

    X11Probe probe;
};

TEST_F(X11Refresh, AfterABurstTheScreenShowsTheVisiblePageWithinOneInterval) {
    const auto window = open("Korvex refresh burst");
    ASSERT_NE(window, 0u);
    std::mt19937 random(7);
    auto any = [&](int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random); };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 3000; ++i) {
            setcolor(1 + any(15));
            setfillstyle(SOLID_FILL, 1 + any(15));
            switch (i % 3) {
                case 0:
                    putpixel(any(kWidth), any(kHeight), 1 + any(15));
                    break;
                case 1:
                    line(any(kWidth), any(kHeight), any(kWidth), any(kHeight));
                    break;
                default:
                    bar(any(kWidth), any(kHeight), any(kWidth), any(kHeight));
                    break;
            }
        }
        const auto last = std::chrono::steady_clock::now();
        const auto miss = lastMiss(window, visiblePage(), last);
        ASSERT_TRUE(miss) << "the page never showed";
        EXPECT_LE(*miss - last, platform::kRefreshInterval + kServerTime);
    }
}

TEST_F(X11Refresh, WithAutomaticRefreshOffNothingShowsUntilRefreshallbgi) {
    const auto window = open("Korvex refresh off");
    ASSERT_NE(window, 0u);
    setrefreshingbgi(false);
    setfillstyle(SOLID_FILL, RED);
    bar(10, 10, 100, 100);
    setcolor(YELLOW);
    line(0, 200, 300, 200);
    // Several refresh intervals pass; the screen keeps its old picture.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(probe.pixel(window, 50, 50), 0x000000u);
    EXPECT_EQ(probe.pixel(window, 150, 200), 0x000000u);

    refreshallbgi();
    EXPECT_TRUE(probe.waitForPixel(window, 50, 50, 0x800000));
    EXPECT_TRUE(lastMiss(window, visiblePage(), std::chrono::steady_clock::now()));
}

// Every frame fills its page band by band in one colour, from the bottom up (the server reads a
// page from the top), so a picture put on the screen while a page is being drawn would show two
// colours. The reads must see only one colour each, and see the frames change.
TEST_F(X11Refresh, ADoubleBufferedAnimationShowsWholeFramesOnly) {
    const auto window = open("Korvex whole frames");
    ASSERT_NE(window, 0u);
    constexpr int kColours[] = {LIGHTRED, LIGHTGREEN, LIGHTBLUE};
    std::atomic<bool> done{false};
    std::thread animation([&] {
        setactivepage(1);
        for (int frame = 0; !done; ++frame) {
            setfillstyle(SOLID_FILL, kColours[frame % 3]);
            for (int y = kHeight - 4; y >= 0; y -= 4) bar(0, y, kWidth, y + 5);
            swapbuffers();
        }
    });
    std::set<std::uint32_t> shown;
    int torn = 0;
    for (int read = 0; read < 200; ++read) {
        const auto pixels = probe.picture(window, 0, 0, kWidth, kHeight).pixels;
        if (pixels.empty()) continue;
        if (std::all_of(pixels.begin(), pixels.end(), [&](auto p) { return p == pixels[0]; }))
            shown.insert(pixels[0]);
        else
            ++torn;
    }
    done = true;
    animation.join();
    EXPECT_EQ(torn, 0);
    shown.erase(0x000000);  // the pages before the first frame
    EXPECT_GE(shown.size(), 2u);
}

}  // namespace
