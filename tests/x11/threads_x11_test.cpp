// Threads under load on a real X server: program threads drawing while window threads paint, a
// flood of keys while the program draws, windows closed by closegraph or by the user while their
// threads are busy. Run under the thread sanitizer these also look for data races and deadlocks.
// clang-format off
#include <gtest/gtest.h>  // before Xlib, whose None macro breaks it
// clang-format on

#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "headless_windows.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gdi/objects.h"
#include "platform/user/user.h"
#include "x11probe.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Screen colours of the palette numbers the tests draw with.
constexpr std::uint32_t kRedPixel = 0x800000, kGreenPixel = 0x008000, kBluePixel = 0x000080;

// The longest a closegraph may take: it waits for the window thread within the drawing lock's
// limit, and a window whose threads all behave is closed far sooner.
constexpr auto kCloseLimit = 3s;

// The current window's visible page as pixels, read under the drawing lock so that no drawing
// call is half done.
std::vector<std::uint32_t> visiblePage() {
    WindowData* data = BGI__GetWindowDataPtr();
    std::vector<std::uint32_t> pixels(std::size_t(data->width) * std::size_t(data->height));
    HDC lock = BGI__GetKorvexDC();
    const platform::Bitmap& page = *data->pageDC[data->visiblePage]->bitmap;
    for (int y = 0; y < data->height; ++y)
        std::copy_n(page.row(y), data->width,
                    pixels.begin() + std::ptrdiff_t(y) * std::ptrdiff_t(data->width));
    if (lock) BGI__ReleaseKorvexDC();
    return pixels;
}

// Whether the window comes to show exactly the current window's visible page.
bool showsVisiblePage(X11Probe& probe, unsigned long window) {
    const WindowData* data = BGI__GetWindowDataPtr();
    const std::vector<std::uint32_t> page = visiblePage();
    return eventually(
        [&] { return probe.picture(window, 0, 0, data->width, data->height).pixels == page; });
}

// One frame of busy drawing on the active page: lines, bars and text of changing colours.
void drawBusyFrame(std::mt19937& random, int width, int height) {
    auto any = [&](int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random); };
    for (int i = 0; i < 6; ++i) {
        setcolor(1 + any(15));
        line(any(width), any(height), any(width), any(height));
        setfillstyle(SOLID_FILL, 1 + any(15));
        bar(any(width), any(height), any(width), any(height));
    }
    outtextxy(any(width / 2), any(height / 2), "busy");
}

class ThreadsX11 : public ::testing::Test {
protected:
    void TearDown() override { closegraph(-2); }
    X11Probe probe;
};

}  // namespace

// The current window is one for the whole program, so two program threads that draw into two
// windows take turns around choosing the window and making a call; the calls of both windows
// still interleave finely while both window threads paint.
TEST_F(ThreadsX11, TwoProgramThreadsDrawTwoWindowsAtOnce) {
    constexpr int kWidth = 240, kHeight = 180;
    struct Drawer {
        const char* title;
        int left;
        int color;
        std::uint32_t pixel;
        int number = -1;
        unsigned long window = 0;
    } drawers[] = {{"Korvex threads A", 0, RED, kRedPixel},
                   {"Korvex threads B", 300, GREEN, kGreenPixel}};
    for (Drawer& drawer : drawers) {
        drawer.number = initwindow(kWidth, kHeight, drawer.title, drawer.left, 0);
        ASSERT_GE(drawer.number, 0);
        drawer.window = probe.findWindow(drawer.title);
        ASSERT_NE(drawer.window, 0u);
    }

    std::mutex currentWindow;
    auto onWindow = [&](int number, auto call) {
        std::lock_guard guard(currentWindow);
        setcurrentwindow(number);
        call();
    };
    const auto until = Clock::now() + 400ms;
    auto draw = [&](const Drawer& drawer) {
        std::mt19937 random(unsigned(drawer.number));
        for (int frame = 0; Clock::now() < until; ++frame) {
            // Even frames draw on the shown page, odd ones on the hidden page and then flip.
            const bool flip = frame % 2 == 1;
            if (flip) onWindow(drawer.number, [] { setactivepage(1 - getvisualpage()); });
            for (int call = 0; call < 4; ++call)
                onWindow(drawer.number, [&] { drawBusyFrame(random, kWidth, kHeight); });
            if (flip) onWindow(drawer.number, [] { setvisualpage(getactivepage()); });
            onWindow(drawer.number, [] { setactivepage(getvisualpage()); });
        }
        // The last frame, on the hidden page: the window's own colour with its title on it.
        onWindow(drawer.number, [&] {
            setactivepage(1 - getvisualpage());
            setfillstyle(SOLID_FILL, drawer.color);
            bar(0, 0, kWidth - 1, kHeight - 1);
            setcolor(WHITE);
            line(0, kHeight - 1, kWidth - 1, 0);
            outtextxy(10, 10, drawer.title);
            setvisualpage(getactivepage());
        });
    };
    std::thread first(draw, std::cref(drawers[0])), second(draw, std::cref(drawers[1]));
    first.join();
    second.join();

    for (const Drawer& drawer : drawers) {
        SCOPED_TRACE(drawer.title);
        setcurrentwindow(drawer.number);
        EXPECT_EQ(pagePixel(getvisualpage(), kWidth - 5, kHeight - 5), drawer.pixel);
        EXPECT_TRUE(showsVisiblePage(probe, drawer.window));
        EXPECT_EQ(graphresult(), grOk);  // no call gave up waiting for the drawing lock
    }
}

// Several hundred keys typed in quick batches while a program thread draws without pause and the
// window thread paints what it draws: getch hands out every code once, in the order typed, with
// each extended key as 0 and then its code.
TEST_F(ThreadsX11, AFloodOfKeysArrivesWholeAndInOrderWhileTheProgramDraws) {
    constexpr int kWidth = 320, kHeight = 240;
    initwindow(kWidth, kHeight, "Korvex key flood");
    const auto window = probe.findWindow("Korvex key flood");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(probe.waitForFocus(window));

    struct KeyCodes {
        unsigned long keysym;
        std::vector<int> codes;
    };
    const KeyCodes keys[] = {
        {XK_a, {'a'}},        {XK_Left, {0, 75}},  {XK_q, {'q'}},        {XK_Up, {0, 72}},
        {XK_7, {'7'}},        {XK_Right, {0, 77}}, {XK_space, {32}},     {XK_Down, {0, 80}},
        {XK_Return, {13}},    {XK_F1, {0, 59}},    {XK_BackSpace, {8}},  {XK_F9, {0, 67}},
        {XK_Escape, {27}},    {XK_Home, {0, 71}},  {XK_z, {'z'}},        {XK_Prior, {0, 73}},
        {XK_Delete, {0, 83}}, {XK_End, {0, 79}},   {XK_Insert, {0, 82}}, {XK_Next, {0, 81}},
    };
    constexpr int kKeyCount = 480, kBatch = 40;
    std::vector<unsigned long> typed;
    std::vector<int> expected;
    for (int i = 0; i < kKeyCount; ++i) {
        const KeyCodes& key = keys[std::size_t(i * 7 + i / 20) % std::size(keys)];
        typed.push_back(key.keysym);
        expected.insert(expected.end(), key.codes.begin(), key.codes.end());
    }

    std::atomic<bool> done{false};
    std::thread drawer([&] {
        std::mt19937 random(3);
        while (!done.load()) drawBusyFrame(random, kWidth, kHeight);
    });
    // Types the keys in batches; if the program still waits for codes long after the last batch
    // (some were lost), types 'x' until it stops, so that getch cannot hang the test.
    std::thread typist([&] {
        X11Probe keyboard;
        for (std::size_t at = 0; at < typed.size(); at += kBatch) {
            const auto end = typed.begin() + std::ptrdiff_t(std::min(typed.size(), at + kBatch));
            keyboard.tapAll({typed.begin() + std::ptrdiff_t(at), end});
            std::this_thread::sleep_for(10ms);
        }
        const auto giveUp = Clock::now() + 10s;
        while (!done.load()) {
            if (Clock::now() > giveUp) keyboard.tap(XK_x);
            std::this_thread::sleep_for(20ms);
        }
    });

    std::vector<int> received;
    while (received.size() < expected.size()) {
        // Half of the codes are taken by a getch that waits, half only once kbhit saw one.
        if (received.size() % 2 == 0 || kbhit()) received.push_back(getch());
    }
    done = true;
    typist.join();
    drawer.join();
    EXPECT_EQ(received, expected);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(kbhit(), 0);  // nothing came twice
    EXPECT_EQ(graphresult(), grOk);
}

// closegraph right after a burst of drawing, while the window thread is still painting what the
// burst asked for: each way of asking for a repaint, with the close coming at once or a moment
// later. The window goes away promptly and the program has no current window.
TEST_F(ThreadsX11, ClosegraphWhileTheWindowThreadPaints) {
    constexpr int kWidth = 640, kHeight = 480;
    struct Case {
        const char* name;
        void (*lastCall)();
        std::chrono::milliseconds pause;
    } cases[] = {
        {"automatic refresh", [] { bar(0, 0, kWidth - 1, kHeight - 1); }, 0ms},
        {"automatic refresh, late", [] { bar(0, 0, kWidth - 1, kHeight - 1); }, 2ms},
        {"page flip", [] { setvisualpage(getactivepage()); }, 0ms},
        {"page flip, late", [] { setvisualpage(getactivepage()); }, 2ms},
        {"refreshallbgi", [] { refreshallbgi(); }, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string title = std::string("Korvex close painting ") + c.name;
        initwindow(kWidth, kHeight, title.c_str());
        const auto window = probe.findWindow(title);
        ASSERT_NE(window, 0u);
        std::mt19937 random(5);
        for (int frame = 0; frame < 20; ++frame) {
            setactivepage(frame % 2);
            setfillstyle(SOLID_FILL, 1 + frame % 15);
            bar(0, 0, kWidth - 1, kHeight - 1);
            drawBusyFrame(random, kWidth, kHeight);
            setvisualpage(frame % 2);
        }
        c.lastCall();
        std::this_thread::sleep_for(c.pause);
        const auto start = Clock::now();
        closegraph(-1);
        EXPECT_LT(Clock::now() - start, kCloseLimit);
        EXPECT_EQ(getcurrentwindow(), -3);
        EXPECT_TRUE(eventually([&] { return probe.findWindow(title, 0) == 0; }));
    }
}

// "Save image as..." from the window menu, then closegraph: while the save waits for the drawing
// lock (the program holds it when the entry is chosen) the save is finished first and writes the
// whole file; when the close comes right after the choice, the save happens whole or not at all;
// with the menu still open, the menu goes with the window. Either way the close neither hangs nor
// crashes and leaves no stray file behind.
TEST_F(ThreadsX11, ClosegraphWhileTheWindowThreadSaves) {
    constexpr int kWidth = 400, kHeight = 300;
    const auto folder =
        std::filesystem::temp_directory_path() / ("korvex-threads-" + std::to_string(getpid()));
    struct Case {
        const char* name;
        bool choose;  // the save entry, or leave the menu open
        bool programHoldsTheLock;
        std::chrono::milliseconds pause;  // between the choice and closegraph
    } cases[] = {
        {"save waiting for the drawing lock", true, true, 0ms},
        {"close at once", true, false, 0ms},
        {"close a moment later", true, false, 5ms},
        {"close later still", true, false, 30ms},
        {"menu open", false, false, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const auto target = folder / "shot.bmp";
        const std::string title = std::string("Korvex close saving ") + c.name;
        initwindow(kWidth, kHeight, title.c_str());
        setfillstyle(SOLID_FILL, BLUE);
        bar(0, 0, kWidth - 1, kHeight - 1);
        const auto window = probe.findWindow(title);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(probe.waitForFocus(window));
        ASSERT_TRUE(probe.waitForPixel(window, 10, 10, kBluePixel));

        platform::dialogs::scriptAnswer(target.string());
        probe.tap(XK_Menu);
        ASSERT_NE(probe.findWindow("Korvex menu"), 0u);
        HDC held = c.programHoldsTheLock ? BGI__GetKorvexDC() : nullptr;
        if (c.choose) probe.tap(XK_s);  // "Save image as..."
        if (held) {
            // The menu closes as it posts the command; the save then waits for the lock.
            EXPECT_TRUE(eventually([&] { return probe.findWindow("Korvex menu", 0) == 0; }));
            std::this_thread::sleep_for(100ms);
            BGI__ReleaseKorvexDC();
        }
        std::this_thread::sleep_for(c.pause);
        const auto start = Clock::now();
        closegraph(-1);
        EXPECT_LT(Clock::now() - start, kCloseLimit);
        EXPECT_TRUE(eventually([&] { return probe.findWindow(title, 0) == 0; }));
        EXPECT_TRUE(eventually([&] { return probe.findWindow("Korvex menu", 0) == 0; }));

        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path());
        if (c.programHoldsTheLock) {
            EXPECT_EQ(files, std::vector{target});
        }
        if (!c.choose) {
            EXPECT_TRUE(files.empty());
        }
        EXPECT_LE(files.size(), 1u);
        if (!files.empty()) {
            // 24-bit rows padded to four bytes, one column and row past the page, and the header.
            const auto rowBytes = ((kWidth + 1) * 3 + 3) / 4 * 4;
            EXPECT_EQ(std::filesystem::file_size(files[0]),
                      54u + std::uintmax_t(rowBytes) * (kHeight + 1));
        }
        // A save that never asked leaves its answer waiting; a later dialog then cancels rather
        // than naming a file in a folder that is gone.
        platform::dialogs::scriptAnswer(std::nullopt);
    }
    std::filesystem::remove_all(folder);
}

namespace {

// Keeps a window thread inside a mouse handler until let go, so that messages queue up behind.
struct WindowThreadHold {
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false;
    bool letGo = false;
};
WindowThreadHold& windowThreadHold() {
    static auto* hold = new WindowThreadHold;
    return *hold;
}
void holdTheWindowThread(int, int) {
    WindowThreadHold& hold = windowThreadHold();
    std::unique_lock guard(hold.lock);
    hold.holding = true;
    hold.changed.notify_all();
    hold.changed.wait(guard, [&] { return hold.letGo; });
}

}  // namespace

// A window-menu command chosen just before closegraph can still be queued when the destroy
// message arrives: the window thread is held in a mouse handler while "Save image as..." and then
// closegraph's destroy message queue up behind it. The command then goes with the window: no
// Save dialog asks on a closed window's behalf, closegraph does not wait for one, and the answer
// scripted for the dialog is still there for the next save.
TEST_F(ThreadsX11, AMenuCommandQueuedBehindClosegraphGoesWithTheWindow) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("korvex-queued-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto target = folder / "later.bmp";
    platform::dialogs::scriptAnswer(target.string());

    initwindow(160, 120, "Korvex queued command");
    ASSERT_NE(probe.findWindow("Korvex queued command"), 0u);
    WindowData* data = BGI__GetWindowDataPtr();
    const HWND closing = data->window;
    {
        std::lock_guard guard(data->mouseLock);
        data->mouseHandlers[0] = holdTheWindowThread;  // WM_MOUSEMOVE
    }
    WindowThreadHold& hold = windowThreadHold();
    {
        std::lock_guard guard(hold.lock);
        hold.holding = hold.letGo = false;
    }
    platform::PostMessageA(closing, platform::WM_MOUSEMOVE, 0, 0);
    {
        std::unique_lock guard(hold.lock);
        ASSERT_TRUE(hold.changed.wait_for(guard, 3s, [&] { return hold.holding; }));
    }
    platform::PostMessageA(closing, platform::WM_SYSCOMMAND, 4, 0);  // "Save image as..."
    Clock::duration closeTook{};
    std::thread closer([&] {
        const auto start = Clock::now();
        closegraph(-1);
        closeTook = Clock::now() - start;
    });
    std::this_thread::sleep_for(100ms);  // the destroy message is queued too
    {
        std::lock_guard guard(hold.lock);
        hold.letGo = true;
    }
    hold.changed.notify_all();

    // A Save dialog for the closed window would hold its thread, and closegraph, until answered.
    const auto dialog = probe.findWindow("Save As", 1000);
    EXPECT_EQ(dialog, 0u) << "a Save dialog opened for a window that closegraph closed";
    if (dialog) probe.requestClose(dialog);
    closer.join();
    EXPECT_LT(closeTook, kCloseLimit);
    EXPECT_EQ(getcurrentwindow(), -3);

    // The next save, from another window's menu, takes the answer that is still waiting.
    initwindow(160, 120, "Korvex saves later");
    const auto window = probe.findWindow("Korvex saves later");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(probe.waitForFocus(window));
    probe.tap(XK_Menu);
    ASSERT_NE(probe.findWindow("Korvex menu"), 0u);
    probe.tap(XK_s);
    const auto unscripted = probe.findWindow("Save As", 500);
    EXPECT_EQ(unscripted, 0u) << "the scripted answer was taken by the dropped command";
    if (unscripted) probe.requestClose(unscripted);
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(target); }));
    closegraph(-1);
    std::filesystem::remove_all(folder);
}

namespace {

// What the program is doing when the user closes its window.
enum class Busy { WaitingInGetch, Drawing, HoldingTheDrawingLock };

constexpr auto kChildTimeLimit = 10s;

// Waits, up to a few seconds, until no thread but the caller (and the sanitizer's own) runs.
// A window thread still ends for a moment after closegraph has seen it signal its end, and the
// thread sanitizer lets a child forked while other threads ran start no threads of its own.
void waitUntilAlone() {
#ifdef __SANITIZE_THREAD__
    constexpr long kQuietThreads = 2;  // the sanitizer's background thread stays
#else
    constexpr long kQuietThreads = 1;
#endif
    eventually([] {
        const std::filesystem::directory_iterator tasks("/proc/self/task");
        return std::distance(tasks, std::filesystem::directory_iterator()) <= kQuietThreads;
    });
}

// Ends the child with status 8 and the reason on standard error, which the test prints.
[[noreturn]] void failInChild(const char* reason) {
    std::fprintf(stderr, "%s\n", reason);
    std::exit(8);
}

// In a child process: opens a window, has it closed from another X connection as a window
// manager's close button does while the program is busy, and goes on. When the close does not
// end the program, checks that the window stayed and still works, then exits with status 7.
void closedByTheUser(Busy busy, bool closeExits) {
    constexpr int kWidth = 200, kHeight = 150;
    const char* title = "Korvex closed by the user";
    const int number = initwindow(kWidth, kHeight, title, 0, 0, false, closeExits);
    // The user's side is a thread of its own, detached: when the close ends the program, the
    // thread is not waited for. Its flags are never freed, so that it may outlive this frame.
    struct User {
        std::atomic<bool> closeAsked{false}, keyTyped{false}, done{false};
    };
    User& user = *new User;
    std::thread([&user, busy, closeExits, title] {
        X11Probe probe;
        const auto window = probe.findWindow(title);
        std::this_thread::sleep_for(100ms);
        probe.requestClose(window);
        user.closeAsked = true;
        // A key, later, for a program that still waits in getch.
        std::this_thread::sleep_for(300ms);
        if (busy == Busy::WaitingInGetch && !closeExits) {
            user.keyTyped = true;
            probe.tap(XK_F1);
        }
        user.done = true;
    }).detach();
    const auto waitForTheClose = [&] {
        while (!user.closeAsked.load()) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(300ms);  // time enough for the window thread to act on it
    };
    switch (busy) {
        case Busy::WaitingInGetch:
            if (getch() != 0 || getch() != 59) failInChild("getch returned other codes than F1's");
            if (!user.keyTyped.load()) failInChild("getch returned before any key was typed");
            break;
        case Busy::Drawing: {
            // Draws on until the close has had time enough to be acted on, or while the program
            // ends when the close ends it.
            std::mt19937 random(9);
            while (!user.closeAsked.load()) drawBusyFrame(random, kWidth, kHeight);
            const auto asked = Clock::now();
            const auto drawing = closeExits ? kChildTimeLimit : 300ms;
            while (Clock::now() - asked < drawing) drawBusyFrame(random, kWidth, kHeight);
            break;
        }
        case Busy::HoldingTheDrawingLock:
            // A repaint is due, so the window thread may be waiting for the lock when the close
            // arrives; the close is acted on once the lock is free at the latest.
            setfillstyle(SOLID_FILL, GREEN);
            bar(0, 0, kWidth - 1, kHeight - 1);
            if (!BGI__GetKorvexDC()) failInChild("the drawing lock was not had");
            waitForTheClose();
            BGI__ReleaseKorvexDC();
            break;
    }
    if (closeExits) {
        // The process is ending on the window thread (under the thread sanitizer that takes a
        // second or more); this thread waits out the child's time limit meanwhile.
        std::this_thread::sleep_for(kChildTimeLimit);
        failInChild("the program went on after its window was closed");
    }

    while (!user.done.load()) std::this_thread::sleep_for(1ms);
    X11Probe probe;
    const auto window = probe.findWindow(title, 0);
    if (!window || getcurrentwindow() != number) failInChild("the window did not stay open");
    setfillstyle(SOLID_FILL, RED);
    bar(0, 0, kWidth - 1, kHeight - 1);
    if (!probe.waitForPixel(window, 50, 50, kRedPixel)) failInChild("drawing no longer shows");
    if (graphresult() != grOk) failInChild("a drawing call gave up on the drawing lock");
    closegraph(-2);
    std::exit(7);
}

}  // namespace

// With closeExits the close ends the program with status 0 whatever it was doing; without it the
// window stays, getch goes on waiting for a key, and drawing goes on showing.
TEST(ThreadsX11Close, TheUserClosesTheWindowWhileTheProgramIsBusy) {
    struct Case {
        const char* name;
        Busy busy;
    } cases[] = {
        {"waiting in getch", Busy::WaitingInGetch},
        {"drawing", Busy::Drawing},
        {"holding the drawing lock", Busy::HoldingTheDrawingLock},
    };
    for (const Case& c : cases) {
        for (const bool closeExits : {true, false}) {
            waitUntilAlone();
            SCOPED_TRACE(std::string(c.name) + (closeExits ? ", close exits" : ", close stays"));
            const ChildResult result = runInChild([&] { closedByTheUser(c.busy, closeExits); },
                                                  int(kChildTimeLimit.count()) + 5);
            EXPECT_TRUE(result.exited) << result.errorOutput;
            EXPECT_EQ(result.status, closeExits ? 0 : 7) << result.errorOutput;
        }
    }
}

// closegraph(-2) with eight windows open, each repainting a burst of drawing and a page flip:
// every window goes away promptly, the program has no current window, and a window opened
// afterwards takes the next number and works.
TEST_F(ThreadsX11, ClosegraphOfAllWindowsWhileEightRepaint) {
    constexpr int kWindows = 8, kWidth = 200, kHeight = 150;
    std::vector<std::string> titles;
    int first = -1;
    for (int k = 0; k < kWindows; ++k) {
        titles.push_back("Korvex eight " + std::to_string(k));
        const int number =
            initwindow(kWidth, kHeight, titles.back().c_str(), (k % 4) * 220, (k / 4) * 200);
        ASSERT_GE(number, 0);
        if (k == 0) first = number;
        ASSERT_NE(probe.findWindow(titles.back()), 0u);
    }
    std::mt19937 random(11);
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < kWindows; ++k) {
            setcurrentwindow(first + k);
            setactivepage(1 - getvisualpage());
            drawBusyFrame(random, kWidth, kHeight);
            setvisualpage(getactivepage());
            drawBusyFrame(random, kWidth, kHeight);
        }
    }
    const auto start = Clock::now();
    closegraph(-2);
    EXPECT_LT(Clock::now() - start, kCloseLimit);
    EXPECT_EQ(getcurrentwindow(), -3);
    for (const std::string& title : titles)
        EXPECT_TRUE(eventually([&] { return probe.findWindow(title, 0) == 0; })) << title;

    EXPECT_EQ(initwindow(kWidth, kHeight, "Korvex after eight"), first + kWindows);
    const auto window = probe.findWindow("Korvex after eight");
    ASSERT_NE(window, 0u);
    setfillstyle(SOLID_FILL, RED);
    bar(0, 0, kWidth - 1, kHeight - 1);
    EXPECT_TRUE(probe.waitForPixel(window, 20, 20, kRedPixel));
}
