// The mouse calls on a real X server: pointer motion and button presses made through XTest, read
// back with ismouseclick, getmouseclick, mousex and mousey, the per-kind queueing rule and the
// handlers called on the window's thread.
#include <gtest/gtest.h>  // before Xlib, whose None macro breaks it

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <thread>
#include <vector>

#include "headless_windows.h"
#include "x11probe.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kTitle = "Korvex mouse";
constexpr int kWidth = 320, kHeight = 200;
// The window sits away from the screen's corner so that client and screen coordinates differ,
// which the wheel test and the button test check before relying on it.
constexpr int kLeft = 60, kTop = 50;  // away from the screen's corner: client != screen position

// The mouse kinds the fixture's tests loop over; the empty-queue test checks each one, and
// waitingClickKinds checks all but motion.
constexpr int kAllKinds[] = {WM_MOUSEMOVE,   WM_LBUTTONDOWN,   WM_LBUTTONUP,     WM_LBUTTONDBLCLK,
                             WM_RBUTTONDOWN, WM_RBUTTONUP,     WM_RBUTTONDBLCLK, WM_MBUTTONDOWN,
                             WM_MBUTTONUP,   WM_MBUTTONDBLCLK, WM_MOUSEWHEEL};

// Defaulted == lets EXPECT_EQ compare points directly, and the operator<< below lets gtest and
// SCOPED_TRACE print them.
struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Point& point) {
    return out << '(' << point.x << ", " << point.y << ')';
}

// 12345 is a value no answer here gives, so a call that left its outputs unwritten would fail the
// comparison instead of passing by chance; an empty queue answers (-1, -1).
Point take(int kind) {
    Point point{12345, 12345};  // overwritten by every answer, -1 included
    getmouseclick(kind, point.x, point.y);
    return point;
}

// Every waiting event of the kind, oldest first.
std::vector<Point> takeAll(int kind) {
    // Loops until ismouseclick says the kind is empty, so a latest-only queue gives at most one
    // point and a keep-all queue gives all of them in arrival order.
    std::vector<Point> taken;
    while (ismouseclick(kind)) taken.push_back(take(kind));
    return taken;
}

// The kinds other than motion that have an event waiting.
std::vector<int> waitingClickKinds() {
    // Motion is left out because moving the pointer to click queues motion as well, and the tests
    // clear or ignore it separately.
    std::vector<int> waiting;
    for (int kind : kAllKinds) {
        if (kind != WM_MOUSEMOVE && ismouseclick(kind)) waiting.push_back(kind);
    }
    return waiting;
}

class Mouse : public ::testing::Test {
protected:
    // The pointer is moved before initwindow, so the window never opens under it.
    void SetUp() override {
        // The pointer starts outside where the window will be, so no motion comes uninvited.
        probe.moveTo(DefaultRootWindow(probe.display()), 1200, 1000);
        // A negative initwindow result means no window; findWindow answers 0 when no window has
        // the title.
        ASSERT_GE(initwindow(kWidth, kHeight, kTitle, kLeft, kTop), 0);
        window = probe.findWindow(kTitle);
        ASSERT_NE(window, 0u);
    }
    void TearDown() override { closegraph(-2); }

    // Turns the wheel once, far from where the tests click, and waits until the window has
    // recorded it: every event made before it has then been recorded too.
    void settle() {
        // Clearing first stops a wheel event left over from earlier from ending the wait at once.
        clearmouseclick(WM_MOUSEWHEEL);
        // Button 5 is a wheel turn, as the wheel test shows, clicked at (315, 195), far from every
        // point the tests use. Because the window records events in order, once this one shows,
        // all earlier ones have been recorded.
        probe.click(window, kWidth - 5, kHeight - 5, 5);
        ASSERT_TRUE(eventually([] { return ismouseclick(WM_MOUSEWHEEL); }));
        // Cleared again so the settling turn never shows in the test's own checks.
        clearmouseclick(WM_MOUSEWHEEL);
    }

    // The child out-parameter is required by XTranslateCoordinates and is not used. The result
    // depends on where the window actually landed, so tests compare against it instead of against
    // (kLeft, kTop).
    Point screenPosition(Point client) {
        Point screen{};
        ::Window child = 0;
        XTranslateCoordinates(probe.display(), window, DefaultRootWindow(probe.display()), client.x,
                              client.y, &screen.x, &screen.y, &child);
        return screen;
    }

    X11Probe probe;
    unsigned long window = 0;
};

}  // namespace

TEST_F(Mouse, AWindowStartsWithEveryQueueEmpty) {
    for (int kind : kAllKinds) {
        EXPECT_FALSE(ismouseclick(kind)) << std::hex << kind;
        EXPECT_EQ(take(kind), (Point{-1, -1})) << std::hex << kind;
    }
    // Before any event, the position reads as 0, 0.
    EXPECT_EQ(mousex(), 0);
    EXPECT_EQ(mousey(), 0);
}

TEST_F(Mouse, EachButtonArrivesAsItsKindsAtTheClientPosition) {
    struct Case {
        unsigned button;
        int down, up;
        Point at;
    } cases[] = {
        {1, WM_LBUTTONDOWN, WM_LBUTTONUP, {10, 20}},
        {3, WM_RBUTTONDOWN, WM_RBUTTONUP, {150, 90}},
        {2, WM_MBUTTONDOWN, WM_MBUTTONUP, {kWidth - 1, kHeight - 1}},
        {1, WM_LBUTTONDOWN, WM_LBUTTONUP, {0, 0}},
    };
    // If client and screen positions coincided, a wrong coordinate system would pass unnoticed.
    ASSERT_NE(screenPosition({0, 0}), (Point{0, 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " at " << c.at);
        probe.click(window, c.at.x, c.at.y, c.button);
        // Up arrives after down, so once up is waiting, down is already queued.
        ASSERT_TRUE(eventually([&] { return ismouseclick(c.up); }));
        EXPECT_EQ(take(c.down), c.at);
        EXPECT_EQ(take(c.up), c.at);
        EXPECT_EQ(mousex(), c.at.x);
        EXPECT_EQ(mousey(), c.at.y);
        EXPECT_EQ(waitingClickKinds(), std::vector<int>{});
        // The click's pointer motion is cleared so it cannot be mistaken for a later case's event.
        clearmouseclick(WM_MOUSEMOVE);
    }
}

TEST_F(Mouse, TwoQuickClicksMakeADoubleClickInPlaceOfTheSecondPress) {
    struct Case {
        unsigned button;
        int down, up, doubleClick;
    } cases[] = {
        {1, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
        {3, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
        {2, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
    };
    const Point at{40, 30};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button);
        // Keep-all on all three kinds makes the counts visible; latest-only would fold the two ups
        // into one.
        for (int kind : {c.down, c.up, c.doubleClick}) setmousequeuestatus(kind, true);
        probe.click(window, at.x, at.y, c.button);
        probe.click(window, at.x, at.y, c.button);
        settle();
        EXPECT_EQ(takeAll(c.down), std::vector<Point>{at});
        EXPECT_EQ(takeAll(c.doubleClick), std::vector<Point>{at});
        // Two clicks give one down, one double click in place of the second down, and two ups.
        EXPECT_EQ(takeAll(c.up), (std::vector<Point>{at, at}));
        EXPECT_FALSE(ismouseclick(c.down) || ismouseclick(c.up) || ismouseclick(c.doubleClick));
    }
}

TEST_F(Mouse, TheWheelGivesItsScreenPosition) {
    const Point at{70, 80};
    const Point screen = screenPosition(at);
    ASSERT_NE(screen, at);
    for (unsigned button : {4u, 5u}) {
        SCOPED_TRACE(testing::Message() << "button " << button);
        probe.click(window, at.x, at.y, button);
        ASSERT_TRUE(eventually([] { return ismouseclick(WM_MOUSEWHEEL); }));
        // Unlike button kinds, the wheel reports screen coordinates: client (70, 80) becomes
        // screenPosition(at).
        EXPECT_EQ(take(WM_MOUSEWHEEL), screen);
        // The position of the latest message of any kind, the wheel's too.
        EXPECT_EQ((Point{mousex(), mousey()}), screen);
        EXPECT_EQ(waitingClickKinds(), std::vector<int>{});
    }
}

TEST_F(Mouse, MotionMovesTheMousePosition) {
    // Corners and a one-pixel step from (200, 150) to (201, 150) show that even the smallest move
    // updates the position.
    const Point path[] = {{5, 5}, {kWidth - 1, 0}, {0, kHeight - 1}, {200, 150}, {201, 150}};
    for (const Point& to : path) {
        probe.moveTo(window, to.x, to.y);
        EXPECT_TRUE(eventually([&] { return mousex() == to.x && mousey() == to.y; }))
            << "to " << to << ", at " << Point{mousex(), mousey()};
        EXPECT_EQ(take(WM_MOUSEMOVE), to);  // only the latest motion is kept
        EXPECT_FALSE(ismouseclick(WM_MOUSEMOVE));
    }
}

TEST_F(Mouse, AQueueKeepsTheLatestEventUnlessToldToKeepAll) {
    const Point a{20, 20}, b{60, 40}, c{100, 60};  // far enough apart to make no double click
    struct Case {
        const char* name;
        bool keepAllBefore;  // while a and b are clicked
        bool keepAllAfter;   // when c is clicked
        std::vector<Point> downs;
    } cases[] = {
        {"latest only (the default)", false, false, {c}},
        {"keep all", true, true, {a, b, c}},
        {"keep all, then latest only", true, false, {c}},
        {"latest only, then keep all", false, true, {b, c}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        setmousequeuestatus(WM_LBUTTONDOWN, test.keepAllBefore);
        probe.click(window, a.x, a.y, 1);
        probe.click(window, b.x, b.y, 1);
        settle();
        setmousequeuestatus(WM_LBUTTONDOWN, test.keepAllAfter);
        probe.click(window, c.x, c.y, 1);
        settle();
        EXPECT_EQ(takeAll(WM_LBUTTONDOWN), test.downs);
        EXPECT_EQ(take(WM_LBUTTONDOWN), (Point{-1, -1}));
        // The other kinds keep their own rule: the ups stayed latest-only throughout.
        EXPECT_EQ(take(WM_LBUTTONUP), c);
        EXPECT_FALSE(ismouseclick(WM_LBUTTONUP));
        // Cases share one window, so the default is restored before the next case.
        setmousequeuestatus(WM_LBUTTONDOWN, false);
    }
}

TEST_F(Mouse, ClearingEmptiesOnlyThatKindsQueue) {
    setmousequeuestatus(WM_RBUTTONDOWN, true);
    setmousequeuestatus(WM_RBUTTONUP, true);
    probe.click(window, 30, 30, 3);
    probe.click(window, 90, 30, 3);
    settle();
    clearmouseclick(WM_RBUTTONDOWN);
    EXPECT_FALSE(ismouseclick(WM_RBUTTONDOWN));
    EXPECT_EQ(take(WM_RBUTTONDOWN), (Point{-1, -1}));
    EXPECT_EQ(takeAll(WM_RBUTTONUP), (std::vector<Point>{{30, 30}, {90, 30}}));
}

TEST_F(Mouse, GetmouseclickTakesPointersFromC) {
    probe.click(window, 25, 35, 1);
    ASSERT_TRUE(eventually([] { return ismouseclick(WM_LBUTTONUP); }));
    int x = 0, y = 0;
    getmouseclick(WM_LBUTTONDOWN, &x, &y);
    EXPECT_EQ((Point{x, y}), (Point{25, 35}));
    getmouseclick(WM_LBUTTONDOWN, &x, &y);
    EXPECT_EQ((Point{x, y}), (Point{-1, -1}));
    getmouseclick(WM_LBUTTONUP, nullptr, &y);  // a null pointer skips its coordinate
    EXPECT_EQ(y, 35);
    EXPECT_FALSE(ismouseclick(WM_LBUTTONUP));
}

namespace {
// Atomics, because the handler writes on the window's thread while the test reads on its own.
std::atomic<int> handlerCalls{0};
std::atomic<int> handlerX{0}, handlerY{0};
std::atomic<std::thread::id> handlerThread{};

void recordCall(int x, int y) {
    handlerX = x;
    handlerY = y;
    handlerThread = std::this_thread::get_id();
    // The count is stored last; with sequentially consistent atomics, seeing the new count
    // guarantees the coordinates and thread id before it are visible too.
    ++handlerCalls;
}
}  // namespace

TEST_F(Mouse, AHandlerIsCalledOnTheWindowThreadUntilRemoved) {
    handlerCalls = 0;
    registermousehandler(WM_LBUTTONDOWN, recordCall);
    probe.click(window, 45, 55, 1);
    ASSERT_TRUE(eventually([] { return handlerCalls.load() == 1; }));
    EXPECT_EQ((Point{handlerX, handlerY}), (Point{45, 55}));
    EXPECT_NE(handlerThread.load(), std::this_thread::get_id());
    EXPECT_EQ(take(WM_LBUTTONDOWN), (Point{45, 55}));  // queued as well

    // The right click checks that only the registered kind calls the handler; the count stays at 2
    // after the second left click.
    probe.click(window, 45, 55, 3);  // another kind does not call it
    probe.click(window, 100, 10, 1);
    settle();
    EXPECT_EQ(handlerCalls.load(), 2);
    EXPECT_EQ((Point{handlerX, handlerY}), (Point{100, 10}));

    // A null handler removes it; the press is still queued, as the take below shows.
    registermousehandler(WM_LBUTTONDOWN, nullptr);
    probe.click(window, 150, 10, 1);
    settle();
    EXPECT_EQ(handlerCalls.load(), 2);
    EXPECT_EQ(take(WM_LBUTTONDOWN), (Point{150, 10}));
}

TEST_F(Mouse, KindsOutsideTheMouseMessagesAreRefused) {
    handlerCalls = 0;
    // Values on both sides of the mouse range and at the int limits; every call must be a no-op
    // for them.
    for (int kind : {WM_MOUSEMOVE - 1, WM_MOUSEWHEEL + 1, 0, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        setmousequeuestatus(kind, true);
        registermousehandler(kind, recordCall);
        clearmouseclick(kind);
        EXPECT_FALSE(ismouseclick(kind));
        EXPECT_EQ(take(kind), (Point{-1, -1}));
    }
    // The real kinds are untouched: the latest-only rule and no handler.
    probe.click(window, 10, 10, 1);
    probe.click(window, 60, 10, 1);
    settle();
    // Only (60, 10) remains, so the refused setmousequeuestatus(kind, true) calls did not switch
    // this kind to keep-all.
    EXPECT_EQ(takeAll(WM_LBUTTONDOWN), (std::vector<Point>{{60, 10}}));
    EXPECT_EQ(take(WM_MOUSEWHEEL), (Point{-1, -1}));
    EXPECT_EQ(handlerCalls.load(), 0);
}

// Queues belong to each window: the click on the second window is visible only while it is
// current, and mousex and mousey follow that window too.
TEST_F(Mouse, TheCallsReadTheCurrentWindow) {
    const int first = getcurrentwindow();
    const int second = initwindow(200, 120, "Korvex mouse second", kLeft + kWidth + 20, kTop);
    const auto other = probe.findWindow("Korvex mouse second");
    ASSERT_NE(other, 0u);
    probe.click(other, 15, 25, 1);
    setcurrentwindow(second);
    ASSERT_TRUE(eventually([] { return ismouseclick(WM_LBUTTONUP); }));
    setcurrentwindow(first);
    // With the first window current, its queues show nothing of the click made on the second.
    EXPECT_FALSE(ismouseclick(WM_LBUTTONDOWN));
    EXPECT_EQ(take(WM_LBUTTONUP), (Point{-1, -1}));
    setcurrentwindow(second);
    EXPECT_EQ(take(WM_LBUTTONDOWN), (Point{15, 25}));
    EXPECT_EQ((Point{mousex(), mousey()}), (Point{15, 25}));
}
