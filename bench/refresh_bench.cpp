// Cost of small drawing calls on a shown page of a real X11 window, repaints included.
// `./run bench` builds and runs it with the others on a private Xvfb. Alone, on whatever X server
// DISPLAY names: `cmake --preset default -DKORVEX_BENCHMARKS=ON && cmake --build build/default
// --target refresh_bench`, then `build/default/bench/refresh_bench`. For steadier figures add
// --benchmark_repetitions=5 --benchmark_report_aggregates_only=true, as ./run bench does; the
// closing table then uses the medians.
//
// An 800 by 600 single-buffered window with automatic refresh on (the defaults), drawing on the
// visible page, so that every call also asks for its repaint. Each drawing call (putpixel, a
// ten-pixel line, a 10 by 10 bar, outtextxy of a short string) is set against its limit: the
// same pixels written straight into the page's memory, recorded once from what the call drew on
// a hidden page. Positions and colours move on every iteration. The setting calls (setcolor and
// setfillstyle cycling the sixteen palette colours, setlinestyle cycling styles and widths) are
// timed alone. Beside the time per call come the repaints per 100,000 calls (the window's present
// count over the timed loop) and the operator new calls per call made on the calling thread
// during the timed loop (and on all threads, which includes the window thread's repaints).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "report.h"
#include "windowdata.h"

// ---------------------------------------------------------------------------------------------
// Counting operator new: every form of it, counted only while `countingAllocations` is on.
// ---------------------------------------------------------------------------------------------

namespace {

std::atomic<bool> countingAllocations{false};
std::atomic<long> allocationsOnAllThreads{0};
thread_local long allocationsOnThisThread = 0;

void countAllocation() {
    if (!countingAllocations.load(std::memory_order_relaxed)) return;
    allocationsOnAllThreads.fetch_add(1, std::memory_order_relaxed);
    ++allocationsOnThisThread;
}

void* allocate(std::size_t size, bool nothrow) {
    countAllocation();
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    if (nothrow) return nullptr;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment, bool nothrow) {
    countAllocation();
    const std::size_t align = std::max(std::size_t(alignment), sizeof(void*));
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + align - 1) / align * align;
    if (void* memory = std::aligned_alloc(align, rounded)) return memory;
    if (nothrow) return nullptr;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size, false);
}
void* operator new[](std::size_t size) {
    return allocate(size, false);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, true);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment, false);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment, false);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment, true);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment, true);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kHiddenPage = 1;  // where the limits' pixels are recorded
constexpr const char* kText = "Korvex 123";

// ---------------------------------------------------------------------------------------------
// Positions and colours that change on every call.
// ---------------------------------------------------------------------------------------------

// The fifteen palette colours other than black, as colour numbers and as page pixels.
constexpr int kColourCount = 15;
int colourNumber(int index) {
    return 1 + index % kColourCount;
}
std::uint32_t colourPixels[kColourCount];

void recordColourPixels() {
    for (int i = 0; i < kColourCount; ++i)
        colourPixels[i] = platform::toPixel(converttorgb(colourNumber(i)));
}

// Walks a figure of the given extent over the page in odd steps, row after row, so that no two
// calls in a row draw at the same place. next() says when a new row begins: the moment the
// figures that take their colour from a setting (setcolor, setfillstyle) change colour. Once a
// row, that setting call is a small share of the time per call.
struct Walk {
    int left, top, right, bottom;  // the figure's origin stays inside these, inclusive
    int x = left;
    int y = top;
    int colour = 0;

    Walk(int margin, int figureWidth, int figureHeight)
        : left(margin),
          top(margin),
          right(kWidth - margin - figureWidth),
          bottom(kHeight - margin - figureHeight) {}

    bool next() {
        x += 7;
        if (x <= right) return false;
        x = left + (x - right) % 5;
        y += 5;
        if (y > bottom) y = top + (y - bottom) % 3;
        colour = (colour + 1) % kColourCount;
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// The page's memory.
// ---------------------------------------------------------------------------------------------

WindowData* window() {
    return BGI__GetWindowDataPtr();
}

platform::Bitmap& pageBitmap(int page) {
    return *window()->pageDC[page]->bitmap;
}

// Holds the drawing lock for as long as it lives, so the window thread never paints from a page
// while a limit writes it.
class DrawingLock {
public:
    DrawingLock() : held_(BGI__GetKorvexDC() != nullptr) {}
    ~DrawingLock() {
        if (held_) BGI__ReleaseKorvexDC();
    }
    DrawingLock(const DrawingLock&) = delete;
    DrawingLock& operator=(const DrawingLock&) = delete;

private:
    bool held_;
};

struct Offset {
    int dx, dy;
};

// The pixels a drawing changes, relative to (x, y): drawn in white on the cleared hidden page.
std::vector<Offset> pixelsDrawnAt(int x, int y, void (*draw)(int x, int y)) {
    const int shown = getactivepage();
    setactivepage(kHiddenPage);
    setbkcolor(BLACK);
    cleardevice();
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, WHITE);
    draw(x, y);
    std::vector<Offset> drawn;
    {
        DrawingLock lock;
        const platform::Bitmap& page = pageBitmap(kHiddenPage);
        for (int row = 0; row < kHeight; ++row)
            for (int column = 0; column < kWidth; ++column)
                if (page.row(row)[column] != 0) drawn.push_back({column - x, row - y});
    }
    setactivepage(shown);
    return drawn;
}

struct Box {
    int dx = 0, dy = 0, width = 0, height = 0;
};

Box boundingBox(const std::vector<Offset>& pixels) {
    if (pixels.empty()) return {};
    Box box{pixels[0].dx, pixels[0].dy, 1, 1};
    int right = box.dx, bottom = box.dy;
    for (const Offset& p : pixels) {
        box.dx = std::min(box.dx, p.dx);
        box.dy = std::min(box.dy, p.dy);
        right = std::max(right, p.dx);
        bottom = std::max(bottom, p.dy);
    }
    box.width = right - box.dx + 1;
    box.height = bottom - box.dy + 1;
    return box;
}

// ---------------------------------------------------------------------------------------------
// The figures and what their limits write.
// ---------------------------------------------------------------------------------------------

constexpr int kMargin = 12;  // keeps every figure, lines pointing up or left too, on the page

// Ten-pixel lines in four directions, taken in turn.
constexpr Offset kLineEnds[] = {{9, 3}, {3, 9}, {9, -3}, {-3, 9}};
constexpr int kLineShapes = int(std::size(kLineEnds));
std::vector<Offset> linePixels[kLineShapes];

constexpr int kBarSize = 10;
Box barBox;

// The text's box (textwidth by textheight at its origin) as drawn once on the hidden page.
int textWidth = 0;
int textHeight = 0;
std::vector<std::uint32_t> textBlock;

template <int shape>
void drawLineShape(int x, int y) {
    line(x, y, x + kLineEnds[shape].dx, y + kLineEnds[shape].dy);
}

void drawBar(int x, int y) {
    bar(x, y, x + kBarSize, y + kBarSize);
}

void recordLimits() {
    recordColourPixels();
    constexpr int x = 100, y = 100;
    linePixels[0] = pixelsDrawnAt(x, y, drawLineShape<0>);
    linePixels[1] = pixelsDrawnAt(x, y, drawLineShape<1>);
    linePixels[2] = pixelsDrawnAt(x, y, drawLineShape<2>);
    linePixels[3] = pixelsDrawnAt(x, y, drawLineShape<3>);
    barBox = boundingBox(pixelsDrawnAt(x, y, drawBar));

    textWidth = textwidth(kText);
    textHeight = textheight(kText);
    pixelsDrawnAt(x, y, [](int left, int top) { outtextxy(left, top, kText); });
    DrawingLock lock;
    const platform::Bitmap& page = pageBitmap(kHiddenPage);
    for (int row = 0; row < textHeight; ++row)
        textBlock.insert(textBlock.end(), page.row(y + row) + x, page.row(y + row) + x + textWidth);
}

// ---------------------------------------------------------------------------------------------
// Measuring: the repaints and allocations of a timed loop.
// ---------------------------------------------------------------------------------------------

// Started right before a timed loop and finished right after it: the window's presents and the
// allocations in between, per call, as the benchmark's counters.
class LoopWatch {
public:
    LoopWatch() : presentsBefore_(platform::presentCount(window()->window)) {
        allocationsOnThisThread = 0;
        allocationsOnAllThreads = 0;
        countingAllocations = true;
    }

    void finish(benchmark::State& state) {
        countingAllocations = false;
        const long presents = platform::presentCount(window()->window) - presentsBefore_;
        const double calls = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["repaints_per_100k"] = 1e5 * double(presents) / calls;
        state.counters["allocs_per_call"] = double(allocationsOnThisThread) / calls;
        state.counters["allocs_all_threads"] = double(allocationsOnAllThreads.load()) / calls;
    }

private:
    long presentsBefore_;
};

// Every run, ours or a limit, starts from the visible page cleared to black, with default pens.
void startOurs() {
    setactivepage(getvisualpage());
    setlinestyle(SOLID_LINE, 0, 1);
    setbkcolor(BLACK);
    cleardevice();
}

void putpixelOurs(benchmark::State& state) {
    startOurs();
    Walk walk(kMargin, 1, 1);
    int colour = 0;
    LoopWatch watch;
    for (auto _ : state) {
        putpixel(walk.x, walk.y, colourNumber(colour));
        colour = colour + 1 == kColourCount ? 0 : colour + 1;
        walk.next();
    }
    watch.finish(state);
}

void putpixelLimit(benchmark::State& state) {
    startOurs();
    platform::Bitmap& page = pageBitmap(getactivepage());
    Walk walk(kMargin, 1, 1);
    int colour = 0;
    DrawingLock lock;
    LoopWatch watch;
    for (auto _ : state) {
        page.row(walk.y)[walk.x] = colourPixels[colour];
        benchmark::ClobberMemory();
        colour = colour + 1 == kColourCount ? 0 : colour + 1;
        walk.next();
    }
    watch.finish(state);
}

void lineOurs(benchmark::State& state) {
    startOurs();
    Walk walk(kMargin, 10, 10);
    setcolor(colourNumber(walk.colour));
    int shape = 0;
    LoopWatch watch;
    for (auto _ : state) {
        line(walk.x, walk.y, walk.x + kLineEnds[shape].dx, walk.y + kLineEnds[shape].dy);
        shape = (shape + 1) % kLineShapes;
        if (walk.next()) setcolor(colourNumber(walk.colour));
    }
    watch.finish(state);
}

void lineLimit(benchmark::State& state) {
    startOurs();
    platform::Bitmap& page = pageBitmap(getactivepage());
    Walk walk(kMargin, 10, 10);
    int shape = 0;
    DrawingLock lock;
    LoopWatch watch;
    for (auto _ : state) {
        const std::uint32_t pixel = colourPixels[walk.colour];
        for (const Offset& p : linePixels[shape]) page.row(walk.y + p.dy)[walk.x + p.dx] = pixel;
        benchmark::ClobberMemory();
        shape = (shape + 1) % kLineShapes;
        walk.next();
    }
    watch.finish(state);
}

void barOurs(benchmark::State& state) {
    startOurs();
    Walk walk(kMargin, kBarSize + 1, kBarSize + 1);
    setfillstyle(SOLID_FILL, colourNumber(walk.colour));
    LoopWatch watch;
    for (auto _ : state) {
        bar(walk.x, walk.y, walk.x + kBarSize, walk.y + kBarSize);
        if (walk.next()) setfillstyle(SOLID_FILL, colourNumber(walk.colour));
    }
    watch.finish(state);
}

void barLimit(benchmark::State& state) {
    startOurs();
    platform::Bitmap& page = pageBitmap(getactivepage());
    Walk walk(kMargin, kBarSize + 1, kBarSize + 1);
    DrawingLock lock;
    LoopWatch watch;
    for (auto _ : state) {
        const std::uint32_t pixel = colourPixels[walk.colour];
        for (int row = 0; row < barBox.height; ++row)
            std::fill_n(page.row(walk.y + barBox.dy + row) + walk.x + barBox.dx, barBox.width,
                        pixel);
        benchmark::ClobberMemory();
        walk.next();
    }
    watch.finish(state);
}

void outtextxyOurs(benchmark::State& state) {
    startOurs();
    Walk walk(kMargin, textWidth, textHeight);
    setcolor(colourNumber(walk.colour));
    LoopWatch watch;
    for (auto _ : state) {
        outtextxy(walk.x, walk.y, kText);
        if (walk.next()) setcolor(colourNumber(walk.colour));
    }
    watch.finish(state);
}

void outtextxyLimit(benchmark::State& state) {
    startOurs();
    platform::Bitmap& page = pageBitmap(getactivepage());
    Walk walk(kMargin, textWidth, textHeight);
    const std::size_t rowBytes = std::size_t(textWidth) * sizeof(std::uint32_t);
    DrawingLock lock;
    LoopWatch watch;
    for (auto _ : state) {
        for (int row = 0; row < textHeight; ++row)
            std::memcpy(page.row(walk.y + row) + walk.x,
                        textBlock.data() + std::size_t(row) * std::size_t(textWidth), rowBytes);
        benchmark::ClobberMemory();
        walk.next();
    }
    watch.finish(state);
}

// The settings: each call asks for another colour or style than the last, as an animation that
// draws every figure in its own colour does.
void setcolorOurs(benchmark::State& state) {
    startOurs();
    int colour = 0;
    LoopWatch watch;
    for (auto _ : state) {
        setcolor(colour);
        colour = (colour + 1) % 16;
    }
    watch.finish(state);
}

void setfillstyleOurs(benchmark::State& state) {
    startOurs();
    int colour = 0;
    LoopWatch watch;
    for (auto _ : state) {
        setfillstyle(SOLID_FILL, colour);
        colour = (colour + 1) % 16;
    }
    watch.finish(state);
}

void setlinestyleOurs(benchmark::State& state) {
    startOurs();
    constexpr linesettingstype kStyles[] = {
        {SOLID_LINE, 0, 1}, {DOTTED_LINE, 0, 1}, {DASHED_LINE, 0, 3}, {USERBIT_LINE, 0x0F0F, 1}};
    std::size_t next = 0;
    LoopWatch watch;
    for (auto _ : state) {
        const linesettingstype& style = kStyles[next];
        setlinestyle(style.linestyle, style.upattern, style.thickness);
        next = (next + 1) % std::size(kStyles);
    }
    watch.finish(state);
}

// One public call, its limit and its targets.
struct Call {
    const char* name;
    void (*ours)(benchmark::State&);
    void (*limit)(benchmark::State&);  // or null: a setting call, which draws nothing
    double maxRatio;                   // ours / limit, or 0 when the call has no ratio target
    double maxOursNs;                  // or 0 when the call has no time target
};

const Call kCalls[] = {
    {"putpixel", putpixelOurs, putpixelLimit, 0, 60},
    {"line", lineOurs, lineLimit, 4, 0},
    {"bar", barOurs, barLimit, 2, 0},
    {"outtextxy", outtextxyOurs, outtextxyLimit, 0, 0},
    {"setcolor", setcolorOurs, nullptr, 0, 0},
    {"setfillstyle", setfillstyleOurs, nullptr, 0, 0},
    {"setlinestyle", setlinestyleOurs, nullptr, 0, 0},
};
constexpr double kMaxRepaintsPer100k = 100;

// Timed on the wall clock: a repaint runs on the window's thread, and what it costs the
// program's thread is the time spent waiting for the drawing lock.
void registerBenchmarks() {
    for (const Call& call : kCalls) {
        const std::string name = call.name;
        benchmark::RegisterBenchmark((name + "/ours").c_str(), call.ours)->UseRealTime();
        if (call.limit)
            benchmark::RegisterBenchmark((name + "/limit").c_str(), call.limit)->UseRealTime();
    }
}

// ---------------------------------------------------------------------------------------------
// The closing table.
// ---------------------------------------------------------------------------------------------

const char* verdict(bool met) {
    return met ? "yes" : "NO";
}

void printSummary(const FigureReporter& reporter) {
    std::printf("\nPer call on the shown page of an 800 x 600 X11 window, automatic refresh on.\n");
    std::printf("%-12s %9s %9s %8s %-12s %-4s %12s %-7s %-4s %11s %11s %-4s\n", "call", "ours ns",
                "limit ns", "ratio", "target", "met", "repaints/1e5", "target", "met",
                "allocs/call", "all threads", "met");
    for (const Call& call : kCalls) {
        const std::string ours = std::string(call.name) + "/ours";
        const double oursSeconds = reporter.seconds(ours);
        const double limitSeconds =
            call.limit ? reporter.seconds(std::string(call.name) + "/limit") : 0;
        if (oursSeconds <= 0 || (call.limit && limitSeconds <= 0)) continue;
        const double oursNs = oursSeconds * 1e9;
        char limit[32] = "-", ratio[32] = "-";
        if (call.limit) {
            std::snprintf(limit, sizeof limit, "%.1f", limitSeconds * 1e9);
            std::snprintf(ratio, sizeof ratio, "%.2f", oursSeconds / limitSeconds);
        }
        const double repaints = reporter.counter(ours, "repaints_per_100k");
        const double allocs = reporter.counter(ours, "allocs_per_call");
        char target[32] = "-";
        const char* timeMet = "-";
        if (call.maxRatio > 0) {
            std::snprintf(target, sizeof target, "ratio <= %.0f", call.maxRatio);
            timeMet = verdict(oursSeconds / limitSeconds <= call.maxRatio);
        } else if (call.maxOursNs > 0) {
            std::snprintf(target, sizeof target, "< %.0f ns", call.maxOursNs);
            timeMet = verdict(oursNs < call.maxOursNs);
        }
        std::printf("%-12s %9.1f %9s %8s %-12s %-4s %12.1f %-7s %-4s %11.4f %11.4f %-4s\n",
                    call.name, oursNs, limit, ratio, target, timeMet, repaints, "< 100",
                    verdict(repaints < kMaxRepaintsPer100k), allocs,
                    reporter.counter(ours, "allocs_all_threads"), verdict(allocs == 0));
    }
    std::printf(
        "\nlimit: the same pixels written straight into the page's memory (line: %zu, %zu, %zu "
        "and %zu\npixels; bar: %d x %d; text: a %d x %d box). allocs/call: operator new on the "
        "calling thread\nduring the timed loop (target 0); all threads adds the window thread's.\n",
        linePixels[0].size(), linePixels[1].size(), linePixels[2].size(), linePixels[3].size(),
        barBox.width, barBox.height, textWidth, textHeight);
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr,
                     "refresh_bench: DISPLAY is not set; this benchmark needs an X server, "
                     "for example:\n  Xvfb :95 -screen 0 1280x1024x24 -nolisten tcp -noreset &\n"
                     "  DISPLAY=:95 %s\n",
                     argv[0]);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    if (initwindow(kWidth, kHeight, "refresh bench") < 0) {
        std::fprintf(stderr, "refresh_bench: no window could be opened on %s\n", display);
        return 1;
    }
    if (getactivepage() != getvisualpage() || !getrefreshingbgi()) {
        std::fprintf(stderr,
                     "refresh_bench: expected drawing on the shown page with automatic "
                     "refresh on\n");
        closegraph();
        return 1;
    }
    recordLimits();
    delay(200);  // let the window's first paints settle

    registerBenchmarks();
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter);
    closegraph();
    return 0;
}
