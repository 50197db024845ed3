// Key-to-picture latency: how long from a key press reaching the X server to the program's answer
// to it being on the screen.
// `./run bench` builds and runs it with the others on a private Xvfb. Alone, on whatever X server
// DISPLAY names (it needs the XTest extension, which Xvfb has): `cmake --preset default
// -DKORVEX_TESTS=ON -DKORVEX_BENCHMARKS=ON && cmake --build build/default --target
// latency_bench`, then `build/default/bench/latency_bench` (it is built only with the tests).
//
// The program's thread opens a 320 by 240 window and loops on getch, answering each key with a
// 40 by 40 bar whose colour alternates between two values. A measuring thread, on an X
// connection of its own, waits for the window to have the focus, then presses and releases the
// space bar through XTest 200 times (after a few unrecorded presses), each time reading one pixel
// of the bar until it shows the new colour, with a 30 ms pause between presses: about the pace
// of a held key's repeats, and more than the 16.7 ms in which the window repaints a burst of
// drawing once, so each press is timed as a press of its own. A press not answered on the
// screen within a second is a miss, counted at that second in the percentiles.
// Escape ends the program's loop.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "graphics.h"
#include "x11probe.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kTitle = "latency bench";
constexpr int kMarkLeft = 140, kMarkTop = 100, kMarkSize = 40;
constexpr int kSampleX = kMarkLeft + kMarkSize / 2, kSampleY = kMarkTop + kMarkSize / 2;
constexpr int kWarmUpPresses = 5;
constexpr int kPresses = 200;
constexpr auto kGiveUp = 1s;
constexpr auto kPause = 30ms;
constexpr double kGiveUpMs = std::chrono::duration<double, std::milli>(kGiveUp).count();
constexpr double kTargetMedianMs = 5;
constexpr double kTargetP99Ms = 20;

// The mark's two colours as red, green, blue; after n keys the mark has colour n % 2.
struct Rgb {
    int red, green, blue;
    std::uint32_t pixel() const { return std::uint32_t(red << 16 | green << 8 | blue); }
};
constexpr Rgb kMarkColours[2] = {{255, 96, 0}, {0, 128, 255}};

// What the program's thread has done, read by the measuring thread: the keys answered and when
// the last answer was drawn on the page.
std::atomic<long> keysAnswered{0};
std::atomic<Clock::rep> lastAnswerDrawn{0};
std::atomic<bool> programEnded{false};

void drawMark(long keys) {
    const Rgb colour = kMarkColours[keys % 2];
    setfillstyle(SOLID_FILL, COLOR(colour.red, colour.green, colour.blue));
    bar(kMarkLeft, kMarkTop, kMarkLeft + kMarkSize, kMarkTop + kMarkSize);
}

// The program: answers every key but Escape with the mark in its next colour.
void answerKeys() {
    long keys = 0;
    drawMark(keys);
    while (getch() != 27) {
        ++keys;
        drawMark(keys);
        lastAnswerDrawn = Clock::now().time_since_epoch().count();
        keysAnswered = keys;
    }
}

// ---------------------------------------------------------------------------------------------
// The measuring side.
// ---------------------------------------------------------------------------------------------

// One press: from the key sent to the answer drawn on the page (getch woke and the bar was
// drawn) and to the answer on the screen.
struct Press {
    bool shown = false;
    bool drawn = false;
    double toPageMs = 0;
    double toScreenMs = 0;
};

struct Measurement {
    std::vector<double> milliseconds;        // one per recorded press, misses at the give-up time
    std::vector<double> toPageMilliseconds;  // the presses the program answered
    int misses = 0;
    std::string failure;  // empty when the presses could be made
};

double millisecondsSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

template <class Predicate>
bool waitUntil(Clock::duration limit, Predicate predicate) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (!predicate()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class Typist {
public:
    explicit Typist(X11Probe& probe) : probe_(probe), display_(probe.display()) {}

    // Finds the window and makes sure its keys reach it; a message when that fails.
    std::string prepare() {
        window_ = probe_.findWindow(kTitle);
        if (!window_) return "the window never appeared";
        if (!probe_.waitForFocus(window_)) {
            XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
            XSync(display_, False);
            if (!probe_.waitForFocus(window_, 1000)) return "the window never had the focus";
        }
        if (!XKeysymToKeycode(display_, XK_space) || !XKeysymToKeycode(display_, XK_Escape))
            return "the server's keyboard has no space or Escape key";
        if (!probe_.waitForPixel(window_, kSampleX, kSampleY, kMarkColours[0].pixel()))
            return "the mark never showed";
        return {};
    }

    // Presses once and waits for the answer on the screen.
    Press pressAndWait() {
        // Settled first: the program has answered every key sent so far (or a second went by,
        // as it would for a key lost on the way) and the screen shows its last answer. The
        // colours come from the answers the program made, so a lost key costs one miss only.
        waitUntil(kGiveUp, [&] { return keysAnswered.load() >= sent_; });
        const long answered = keysAnswered.load();
        const std::uint32_t now = kMarkColours[answered % 2].pixel();
        const std::uint32_t next = kMarkColours[(answered + 1) % 2].pixel();
        waitUntil(kGiveUp, [&] { return probe_.pixel(window_, kSampleX, kSampleY) == now; });

        const Clock::time_point pressed = Clock::now();
        tap(XK_space);
        ++sent_;
        Press press;
        while (probe_.pixel(window_, kSampleX, kSampleY) != next) {
            if (Clock::now() - pressed > kGiveUp) return press;
        }
        press.shown = true;
        press.toScreenMs = millisecondsSince(pressed, Clock::now());
        if (waitUntil(kGiveUp, [&] { return keysAnswered.load() > answered; })) {
            press.drawn = true;
            const Clock::time_point drawn{Clock::duration(lastAnswerDrawn.load())};
            press.toPageMs = millisecondsSince(pressed, drawn);
        }
        return press;
    }

    void tap(unsigned long keysym) {
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XFlush(display_);
    }

private:
    X11Probe& probe_;
    Display* display_;
    unsigned long window_ = 0;
    long sent_ = 0;  // space bar presses
};

Measurement measure() {
    Measurement result;
    X11Probe probe;
    if (!probe.display()) {
        // Nothing could then end the program's wait for a key.
        std::fprintf(stderr, "latency_bench: the measuring side could not open the display\n");
        std::_Exit(1);
    }
    Typist typist(probe);
    result.failure = typist.prepare();
    if (result.failure.empty()) {
        for (int i = 0; i < kWarmUpPresses + kPresses; ++i) {
            const Press press = typist.pressAndWait();
            if (i >= kWarmUpPresses) {
                result.milliseconds.push_back(press.shown ? press.toScreenMs : kGiveUpMs);
                if (press.drawn) result.toPageMilliseconds.push_back(press.toPageMs);
                result.misses += press.shown ? 0 : 1;
            }
            std::this_thread::sleep_for(kPause);
        }
    }
    // Ends the program's loop; a program that never gets the key must not leave us hanging.
    typist.tap(XK_Escape);
    if (!waitUntil(3s, [] { return programEnded.load(); })) {
        std::fprintf(stderr, "latency_bench: the window never got Escape (%s); giving up\n",
                     result.failure.empty() ? "after the presses" : result.failure.c_str());
        std::_Exit(1);
    }
    return result;
}

// The value below which `share` of the sorted samples lie (nearest rank).
double percentile(const std::vector<double>& sorted, double share) {
    const std::size_t rank = std::size_t(std::ceil(share * double(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

void report(Measurement& result) {
    std::vector<double>& samples = result.milliseconds;
    std::sort(samples.begin(), samples.end());
    const double median = percentile(samples, 0.5);
    const double p99 = percentile(samples, 0.99);
    std::printf("\nKey to picture, %zu presses in a 320 x 240 X11 window:\n", samples.size());
    std::printf("%-16s %10s %10s  %s\n", "", "ms", "target", "met");
    std::printf("%-16s %10.3f %10s  %s\n", "median", median, "< 5",
                median < kTargetMedianMs ? "yes" : "NO");
    std::printf("%-16s %10.3f %10s  %s\n", "99th percentile", p99, "< 20",
                p99 < kTargetP99Ms ? "yes" : "NO");
    std::printf("%-16s %10.3f\n", "fastest", samples.front());
    std::printf("%-16s %10.3f\n", "max", samples.back());
    std::printf("%-16s %10d   (no answer on screen within %.0f ms)\n", "misses", result.misses,
                kGiveUpMs);

    // Where the time goes: until the program had drawn its answer on the page; the rest is the
    // repaint's.
    std::vector<double>& toPage = result.toPageMilliseconds;
    if (toPage.empty()) return;
    std::sort(toPage.begin(), toPage.end());
    std::printf("%-16s %10.3f\n", "median to page", percentile(toPage, 0.5));
    std::printf("%-16s %10.3f   (key to the answer drawn on the page: getch woke, bar drawn)\n",
                "99th to page", percentile(toPage, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* display = std::getenv("DISPLAY"); !display || !*display) {
        std::fprintf(stderr,
                     "latency_bench: DISPLAY is not set; this benchmark needs an X server with "
                     "XTest, for example:\n  Xvfb :95 -screen 0 1280x1024x24 -nolisten tcp "
                     "-noreset &\n  DISPLAY=:95 %s\n",
                     argv[0]);
        return 1;
    }
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s\n", argv[0]);
        return 1;
    }
    if (initwindow(320, 240, kTitle) < 0) {
        std::fprintf(stderr, "latency_bench: no window could be opened\n");
        return 1;
    }
    std::printf("Pressing the space bar %d times...\n", kPresses);
    std::fflush(stdout);
    Measurement result;
    std::thread measuring([&result] { result = measure(); });
    answerKeys();
    programEnded = true;
    measuring.join();
    closegraph();

    if (!result.failure.empty()) {
        std::fprintf(stderr, "latency_bench: %s\n", result.failure.c_str());
        return 1;
    }
    report(result);
    return 0;
}
