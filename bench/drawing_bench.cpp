// Drawing speed against cairo. `./run bench` builds and runs it with the others. Alone:
// `cmake --preset default -DKORVEX_BENCHMARKS=ON && cmake --build build/default --target
// drawing_bench`, then `build/default/bench/drawing_bench` (no display needed). For steadier
// figures add --benchmark_repetitions=5 --benchmark_report_aggregates_only=true, as ./run bench
// does; the closing table then uses the medians.
//
// Each figure is drawn through the public interface on an 800 by 600 headless window and, beside
// it in the same run, with cairo on an 800 by 600 RGB24 image surface with antialiasing off:
// the same coordinates, colours, pen widths, dashes, caps and outlines. Ours is measured twice:
// on a hidden page (the drawing alone, as cairo draws into memory and shows nothing) and on the
// shown page with automatic refresh on (each call also asks for its repaint, which the window
// thread carries out under the same drawing lock). The targets are judged on the hidden page.
// putpixel is set against a raw store into the page's memory, and the full-page bar against
// memset over that same page. Each figure is also set against its pixel limit, "direct": the
// pixels the call changes, recorded once on the hidden page, written straight into the page's
// memory: each stretch of one colour on a row as plain stores when it is short, else as a
// memcpy from the recorded picture. The run ends with a
// table of ratios ours / cairo and ours / direct, shown with the targets where it has
// them (a line with refresh on at most 4 times its pixel limit, a bar at most 2 times).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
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
constexpr int kHiddenPage = 1;
constexpr int kShownPage = 0;
constexpr double kPi = 3.141592653589793;

// A ten-point star round the page's centre, as x0, y0, x1, y1, ...
std::vector<int> starPoints() {
    std::vector<int> points;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 ? 110 : 280;
        const double angle = i * kPi / 5;
        points.push_back(400 + int(std::lround(radius * std::sin(angle))));
        points.push_back(300 - int(std::lround(radius * std::cos(angle))));
    }
    return points;
}
const std::vector<int> kStar = starPoints();

// One figure as both libraries draw it. `prepare` runs once before the timed loop.
struct Figure {
    const char* name;
    double maxRatio;  // ours must take at most this share of cairo's time
    void (*prepareOurs)();
    void (*drawOurs)();
    void (*prepareCairo)(cairo_t*);
    void (*drawCairo)(cairo_t*);
    double maxShownOverDirect = 0;  // ours on the shown page / direct at most this; 0: no target
};

void noPreparation() {}
void noCairoPreparation(cairo_t*) {}

// Cairo's one-pixel pixel-centred path for the segment (x0, y0) to (x1, y1); square caps, as
// our geometric pens have, cover the end points.
void cairoSegment(cairo_t* cr, int x0, int y0, int x1, int y1) {
    cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
    cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
}

void cairoFillColour(cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 0, 0);
}
void cairoLineColour(cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 1);
}

// Filled figures carry an outline in the drawing colour, as fillellipse and fillpoly draw one.
void cairoFillAndOutline(cairo_t* cr) {
    cairoFillColour(cr);
    cairo_fill_preserve(cr);
    cairoLineColour(cr);
    cairo_stroke(cr);
}

const Figure kFigures[] = {
    {"line", 0.2, noPreparation, [] { line(10, 20, 790, 580); }, noCairoPreparation,
     [](cairo_t* cr) {
         cairoSegment(cr, 10, 20, 790, 580);
         cairo_stroke(cr);
     },
     4},
    {"line_short", 0.2, noPreparation, [] { line(100, 100, 109, 104); }, noCairoPreparation,
     [](cairo_t* cr) {
         cairoSegment(cr, 100, 100, 109, 104);
         cairo_stroke(cr);
     },
     4},
    {"dashed_line_3px", 0.2, [] { setlinestyle(DASHED_LINE, 0, 3); },
     [] { line(10, 20, 790, 580); },
     [](cairo_t* cr) {
         // The pen DASHED_LINE makes: dashes of 7 and gaps of 4, three pixels wide.
         const double dashes[2] = {7, 4};
         cairo_set_dash(cr, dashes, 2, 0);
         cairo_set_line_width(cr, 3);
     },
     [](cairo_t* cr) {
         cairoSegment(cr, 10, 20, 790, 580);
         cairo_stroke(cr);
     }},
    {"circle", 0.2, noPreparation, [] { circle(400, 300, 250); }, noCairoPreparation,
     [](cairo_t* cr) {
         cairo_new_sub_path(cr);
         cairo_arc(cr, 400.5, 300.5, 250, 0, 2 * kPi);
         cairo_stroke(cr);
     }},
    {"bar_100x100", 1, noPreparation, [] { bar(100, 100, 200, 200); }, cairoFillColour,
     [](cairo_t* cr) {
         cairo_rectangle(cr, 100, 100, 100, 100);
         cairo_fill(cr);
     },
     2},
    {"bar_full_page", 1, noPreparation, [] { bar(0, 0, kWidth, kHeight); }, cairoFillColour,
     [](cairo_t* cr) {
         cairo_rectangle(cr, 0, 0, kWidth, kHeight);
         cairo_fill(cr);
     },
     2},
    {"fillellipse", 1, noPreparation, [] { fillellipse(400, 300, 300, 200); }, noCairoPreparation,
     [](cairo_t* cr) {
         cairo_save(cr);
         cairo_translate(cr, 400.5, 300.5);
         cairo_scale(cr, 300, 200);
         cairo_new_sub_path(cr);
         cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
         cairo_restore(cr);
         cairoFillAndOutline(cr);
     }},
    {"fillpoly_10", 1, noPreparation, [] { fillpoly(10, kStar.data()); }, noCairoPreparation,
     [](cairo_t* cr) {
         for (std::size_t i = 0; i < kStar.size(); i += 2)
             cairo_line_to(cr, kStar[i] + 0.5, kStar[i + 1] + 0.5);
         cairo_close_path(cr);
         cairoFillAndOutline(cr);
     }},
    // The inside of a circle of radius 250: about 195,000 pixels, filled whole on every call (a
    // flood fill goes by its border colour, not by what it painted). Cairo has no flood fill;
    // its figure is the same disc filled as a path.
    {"floodfill_disc", 1, [] { circle(400, 300, 250); }, [] { floodfill(400, 300, WHITE); },
     cairoFillColour,
     [](cairo_t* cr) {
         cairo_new_sub_path(cr);
         cairo_arc(cr, 400.5, 300.5, 249.5, 0, 2 * kPi);
         cairo_fill(cr);
     }},
};

// The page every "ours" run starts from: default pens and fills, white lines, red fills.
void startOurs(int page) {
    setactivepage(page);
    setlinestyle(SOLID_LINE, 0, 1);
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, RED);
    cleardevice();
}

platform::Bitmap& pageBitmap(int page) {
    return *BGI__GetWindowDataPtr()->pageDC[page]->bitmap;
}

std::uint32_t* pagePixels(int page) {
    return pageBitmap(page).pixels();
}

// A stretch of one colour on one row of the page.
struct Run {
    std::size_t offset;  // of its first pixel from the page's first
    std::size_t length;
    std::uint32_t pixel;
};

// What one call of the figure changes on the hidden page: the page after it, and the pixels
// that changed as runs.
struct Changes {
    std::vector<std::uint32_t> picture;
    std::vector<Run> runs;
};

Changes recordChanges(const Figure& figure) {
    startOurs(kHiddenPage);
    figure.prepareOurs();
    const platform::Bitmap& page = pageBitmap(kHiddenPage);
    const std::size_t stride = std::size_t(page.stride());
    const std::uint32_t* pixels = page.pixels();
    const std::vector<std::uint32_t> before(pixels, pixels + stride * kHeight);
    figure.drawOurs();
    setactivepage(kShownPage);
    Changes changes{std::vector<std::uint32_t>(pixels, pixels + stride * kHeight), {}};
    std::vector<Run>& runs = changes.runs;
    for (std::size_t y = 0; y < std::size_t(kHeight); ++y) {
        for (std::size_t x = 0; x < std::size_t(kWidth); ++x) {
            const std::size_t at = y * stride + x;
            if (pixels[at] == before[at]) continue;
            Run* last = runs.empty() ? nullptr : &runs.back();
            if (last && last->offset + last->length == at && last->pixel == pixels[at]) {
                ++last->length;
            } else {
                runs.push_back({at, 1, pixels[at]});
            }
        }
    }
    return changes;
}

void writeChanges(benchmark::State& state, const Changes& changes) {
    constexpr std::size_t longRun = 16;
    std::uint32_t* pixels = pagePixels(kHiddenPage);
    const std::uint32_t* picture = changes.picture.data();
    for (auto _ : state) {
        for (const Run& run : changes.runs) {
            if (run.length < longRun) {
                for (std::size_t i = 0; i < run.length; ++i) pixels[run.offset + i] = run.pixel;
            } else {
                std::memcpy(pixels + run.offset, picture + run.offset, run.length * 4);
            }
        }
        benchmark::ClobberMemory();
    }
}

void drawOurs(benchmark::State& state, const Figure& figure, int page) {
    startOurs(page);
    figure.prepareOurs();
    for (auto _ : state) figure.drawOurs();
    setactivepage(kShownPage);
}

void drawCairo(benchmark::State& state, const Figure& figure) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    cairoLineColour(cr);
    figure.prepareCairo(cr);
    for (auto _ : state) figure.drawCairo(cr);
    cairo_surface_flush(surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Successive pixels along the page, so that neither side writes one address over and over.
struct PixelWalk {
    int x = 0;
    int y = 0;
    void next() {
        if (++x == kWidth) {
            x = 0;
            if (++y == kHeight) y = 0;
        }
    }
};

void putpixelOurs(benchmark::State& state, int page) {
    startOurs(page);
    PixelWalk walk;
    for (auto _ : state) {
        putpixel(walk.x, walk.y, YELLOW);
        walk.next();
    }
    setactivepage(kShownPage);
}

void putpixelRawStore(benchmark::State& state) {
    std::uint32_t* pixels = pagePixels(kHiddenPage);
    PixelWalk walk;
    for (auto _ : state) {
        pixels[walk.y * kWidth + walk.x] = 0xFFFF55;
        benchmark::ClobberMemory();
        walk.next();
    }
}

constexpr std::size_t kPageBytes = std::size_t(kWidth) * kHeight * 4;

void memsetPage(benchmark::State& state) {
    std::uint32_t* pixels = pagePixels(kHiddenPage);
    int value = 0;
    for (auto _ : state) {
        std::memset(pixels, value++ & 0xFF, kPageBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kPageBytes));
}

// Every benchmark is timed on the wall clock: a shown page's repaint runs on the window's own
// thread, and its cost is what the program's thread waits for the drawing lock.
template <class Run>
void add(const std::string& name, Run run) {
    benchmark::RegisterBenchmark(name.c_str(), run)->UseRealTime();
}

void registerBenchmarks() {
    for (const Figure& figure : kFigures) {
        const std::string name = figure.name;
        add(name + "/direct",
            [changes = recordChanges(figure)](benchmark::State& s) { writeChanges(s, changes); });
        add(name + "/ours", [&figure](benchmark::State& s) { drawOurs(s, figure, kHiddenPage); });
        add(name + "/ours_shown",
            [&figure](benchmark::State& s) { drawOurs(s, figure, kShownPage); });
        add(name + "/cairo", [&figure](benchmark::State& s) { drawCairo(s, figure); });
    }
    add("putpixel/ours", [](benchmark::State& s) { putpixelOurs(s, kHiddenPage); });
    add("putpixel/ours_shown", [](benchmark::State& s) { putpixelOurs(s, kShownPage); });
    add("putpixel/raw_store", putpixelRawStore);
    add("memset/full_page", memsetPage);
}

void printSummary(const FigureReporter& reporter) {
    std::printf("\n%-16s %12s %12s %8s %8s  %-8s %12s %8s\n", "figure", "ours ns", "cairo ns",
                "ratio", "target", "met", "shown ns", "ratio");
    for (const Figure& figure : kFigures) {
        const std::string name = figure.name;
        const double ours = reporter.seconds(name + "/ours");
        const double cairo = reporter.seconds(name + "/cairo");
        const double shown = reporter.seconds(name + "/ours_shown");
        if (ours == 0 || cairo == 0) continue;
        const double ratio = ours / cairo;
        std::printf("%-16s %12.0f %12.0f %8.3f %8.2f  %-8s %12.0f %8.3f\n", figure.name, ours * 1e9,
                    cairo * 1e9, ratio, figure.maxRatio, ratio <= figure.maxRatio ? "yes" : "NO",
                    shown * 1e9, shown / cairo);
    }
    std::printf(
        "\nagainst the pixel limit (direct: the same pixels written straight into the "
        "page):\n%-16s %12s %12s %8s %12s %8s %8s  %s\n",
        "figure", "direct ns", "ours ns", "ratio", "shown ns", "ratio", "target", "met");
    for (const Figure& figure : kFigures) {
        const std::string name = figure.name;
        const double direct = reporter.seconds(name + "/direct");
        const double ours = reporter.seconds(name + "/ours");
        const double shown = reporter.seconds(name + "/ours_shown");
        if (direct == 0 || ours == 0 || shown == 0) continue;
        const double target = figure.maxShownOverDirect;
        char targetText[16] = "-";
        if (target > 0) std::snprintf(targetText, sizeof targetText, "<= %.0f", target);
        std::printf("%-16s %12.0f %12.0f %8.2f %12.0f %8.2f %8s  %s\n", figure.name, direct * 1e9,
                    ours * 1e9, ours / direct, shown * 1e9, shown / direct, targetText,
                    target > 0 ? (shown / direct <= target ? "yes" : "NO") : "-");
    }
    const double putpixel = reporter.seconds("putpixel/ours");
    const double store = reporter.seconds("putpixel/raw_store");
    const double putpixelShown = reporter.seconds("putpixel/ours_shown");
    if (putpixel > 0 && store > 0 && putpixelShown > 0) {
        std::printf("%-16s %12.1f %12.1f %8.1f %12.1f %8.1f %8s  %s   (direct: a raw store)\n",
                    "putpixel", store * 1e9, putpixel * 1e9, putpixel / store, putpixelShown * 1e9,
                    putpixelShown / store, "<= 60 ns", putpixelShown <= 60e-9 ? "yes" : "NO");
    }
    const double bar = reporter.seconds("bar_full_page/ours");
    const double memset = reporter.seconds("memset/full_page");
    if (bar > 0 && memset > 0) {
        const double gigabytes = double(kPageBytes) / 1e9;
        std::printf(
            "\nfull-page bar %.1f GB/s, memset %.1f GB/s on the same page: %.0f%% of "
            "memset's bandwidth (target 60%%: %s)\n",
            gigabytes / bar, gigabytes / memset, 100 * memset / bar,
            memset / bar >= 0.6 ? "met" : "NOT met");
    }
}

}  // namespace

int main(int argc, char** argv) {
    platform::selectWindowSystem(platform::headless::windowSystem);
    if (initwindow(kWidth, kHeight, "drawing bench") < 0) return 1;
    setvisualpage(kShownPage);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerBenchmarks();
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter);
    closegraph();
    return 0;
}
