// Screen image speed: getimage and putimage (COPY_PUT) of a whole 800 by 600 page against memcpy
// of the page's pixel bytes. `./run bench` builds and runs it with the others. Alone:
// `cmake --preset default -DKORVEX_BENCHMARKS=ON && cmake --build build/default --target
// image_bench`, then `build/default/bench/image_bench` (no display needed). For steadier figures
// add --benchmark_repetitions=5 --benchmark_report_aggregates_only=true, as ./run bench does;
// the closing table then uses the medians.
//
// The window is headless. getimage and putimage work on a hidden page (page 1 while page 0 is
// shown), so they are the copy alone; putimage on the shown page, which also asks for a repaint
// of the whole window, is measured beside them for information. The peers, in the same run, are
// memcpy from the page's memory into a buffer (for getimage) and from a buffer into the page's
// memory (for putimage). Every figure is given in GB/s of page pixels moved, 800 x 600 x 4
// bytes per call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/user/headless/headless.h"
#include "report.h"
#include "windowdata.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kShownPage = 0;
constexpr int kHiddenPage = 1;
constexpr std::size_t kPageBytes = std::size_t(kWidth) * kHeight * 4;
constexpr double kTargetPutOverMemcpy = 0.8;

// An image buffer of the whole page, as imagesize asks for it, holding a picture of the page.
std::vector<unsigned char> image;

// Something on the page, so that the copies move a picture rather than zeros.
void drawPicture() {
    setactivepage(kHiddenPage);
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, kWidth, kHeight);
    for (int i = 0; i < 40; ++i) {
        setcolor(1 + i % 15);
        circle(kWidth / 2, kHeight / 2, 5 + 7 * i);
        line(0, i * 15, kWidth - 1, kHeight - 1 - i * 15);
    }
    image.resize(imagesize(0, 0, kWidth - 1, kHeight - 1));
    getimage(0, 0, kWidth - 1, kHeight - 1, image.data());
    setactivepage(kShownPage);
}

void bytesMoved(benchmark::State& state) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kPageBytes));
}

void getimageOurs(benchmark::State& state) {
    setactivepage(kHiddenPage);
    std::vector<unsigned char> buffer(image.size());
    for (auto _ : state) {
        getimage(0, 0, kWidth - 1, kHeight - 1, buffer.data());
        benchmark::ClobberMemory();
    }
    setactivepage(kShownPage);
    bytesMoved(state);
}

void putimageOurs(benchmark::State& state, int page) {
    setactivepage(page);
    for (auto _ : state) putimage(0, 0, image.data(), COPY_PUT);
    setactivepage(kShownPage);
    bytesMoved(state);
}

// The page's rows, copied as one block when they lie end to end (the usual case), else row by
// row: memcpy's best over the same bytes.
void copyRows(platform::Bitmap& page, unsigned char* buffer, bool intoPage) {
    const std::size_t rowBytes = std::size_t(kWidth) * 4;
    if (page.stride() == kWidth) {
        if (intoPage)
            std::memcpy(page.pixels(), buffer, kPageBytes);
        else
            std::memcpy(buffer, page.pixels(), kPageBytes);
        return;
    }
    for (int y = 0; y < kHeight; ++y, buffer += rowBytes) {
        if (intoPage)
            std::memcpy(page.row(y), buffer, rowBytes);
        else
            std::memcpy(buffer, page.row(y), rowBytes);
    }
}

void memcpyPage(benchmark::State& state, bool intoPage) {
    platform::Bitmap& page = *BGI__GetWindowDataPtr()->pageDC[kHiddenPage]->bitmap;
    std::vector<unsigned char> buffer(image.begin() + std::ptrdiff_t(image.size() - kPageBytes),
                                      image.end());
    for (auto _ : state) {
        copyRows(page, buffer.data(), intoPage);
        benchmark::ClobberMemory();
    }
    bytesMoved(state);
}

// Timed on the wall clock, as a repaint of the shown page runs on the window's thread.
void registerBenchmarks() {
    auto add = [](const char* name, auto run) {
        benchmark::RegisterBenchmark(name, run)->UseRealTime();
    };
    add("getimage/ours", getimageOurs);
    add("memcpy/from_page", [](benchmark::State& s) { memcpyPage(s, false); });
    add("putimage/ours", [](benchmark::State& s) { putimageOurs(s, kHiddenPage); });
    add("putimage/ours_shown", [](benchmark::State& s) { putimageOurs(s, kShownPage); });
    add("memcpy/to_page", [](benchmark::State& s) { memcpyPage(s, true); });
}

// GB/s of page pixels, or zero when the benchmark did not run.
double gigabytesPerSecond(const FigureReporter& reporter, const std::string& name) {
    const double seconds = reporter.seconds(name);
    return seconds > 0 ? double(kPageBytes) / seconds / 1e9 : 0;
}

void printSummary(const FigureReporter& reporter) {
    struct Row {
        const char* name;
        const char* ours;
        const char* peer;
        double minRatio;  // 0: no target
    };
    const Row rows[] = {
        {"putimage COPY_PUT", "putimage/ours", "memcpy/to_page", kTargetPutOverMemcpy},
        {"getimage", "getimage/ours", "memcpy/from_page", 0},
        {"putimage, shown page", "putimage/ours_shown", "memcpy/to_page", 0},
    };
    std::printf(
        "\nWhole 800 x 600 page, %.2f MB of pixels per call (GB: 1e9 bytes), hidden page "
        "unless said:\n",
        double(kPageBytes) / 1e6);
    std::printf("%-22s %10s %12s %8s %8s  %s\n", "call", "ours GB/s", "memcpy GB/s", "ratio",
                "target", "met");
    for (const Row& row : rows) {
        const double ours = gigabytesPerSecond(reporter, row.ours);
        const double peer = gigabytesPerSecond(reporter, row.peer);
        if (ours == 0 || peer == 0) continue;
        const double ratio = ours / peer;
        char target[16] = "-";
        if (row.minRatio > 0) std::snprintf(target, sizeof target, ">= %.2f", row.minRatio);
        std::printf("%-22s %10.2f %12.2f %8.3f %8s  %s\n", row.name, ours, peer, ratio, target,
                    row.minRatio > 0 ? (ratio >= row.minRatio ? "yes" : "NO") : "-");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    platform::selectWindowSystem(platform::headless::windowSystem);
    if (initwindow(kWidth, kHeight, "image bench") < 0) return 1;
    setvisualpage(kShownPage);
    drawPicture();
    if (image.size() < kPageBytes) {
        std::fprintf(stderr, "image_bench: imagesize gave %zu bytes for the whole page\n",
                     image.size());
        closegraph();
        return 1;
    }

    registerBenchmarks();
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter);
    closegraph();
    return 0;
}
