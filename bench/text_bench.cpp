// Text drawing speed: outtextxy of a 20-character line in a 24-pixel cell, through the public
// interface on an 800 by 600 headless window, beside cairo_show_text of the same line in the
// same face at the same em size on an 800 by 600 RGB24 image surface. Ours is measured twice:
// on a hidden page (the drawing alone) and on the shown page (with the repaint it asks for, which
// the window thread carries out under the same drawing lock). The run ends with the ratios
// ours / cairo, per call.
// `./run bench` builds and runs it with the others. Alone: `cmake --preset default
// -DKORVEX_BENCHMARKS=ON && cmake --build build/default --target text_bench`, then
// `build/default/bench/text_bench` (no display needed). For steadier figures add
// --benchmark_repetitions=5 --benchmark_report_aggregates_only=true, as ./run bench does; the
// closing table then uses the medians.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "platform/font/font_object.h"
#include "platform/user/headless/headless.h"
#include "report.h"
#include "windowdata.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr const char* kLine = "The quick brown fox!";
static_assert(std::string_view(kLine).size() == 20);

// The face our pages draw with, as cairo should ask for it.
struct Face {
    std::string family;
    double emPixels = 0;
    int ascent = 0;
};
Face face;

// A 24-pixel cell in Arial's natural proportions: GOTHIC_FONT scaled from its 32-pixel size 4
// by three quarters, with a width multiplier of zero asking for no stretching.
void useTwentyFourPixelArial() {
    setusercharsize(0, 1, 3, 4);
    settextstyle(GOTHIC_FONT, 0, 0);
    const platform::Font& font = platform::selectedFont(BGI__GetWindowDataPtr()->pageDC[0]);
    const platform::FontMetrics& metrics = font.metrics();
    face = Face{font.family(), double(metrics.height - metrics.internalLeading), metrics.ascent};
}

void drawOurs(benchmark::State& state, int page) {
    const int shown = getvisualpage();
    setactivepage(page);
    setcolor(YELLOW);
    setbkcolor(BLUE);
    for (auto _ : state) outtextxy(10, 10, kLine);
    setactivepage(shown);
    state.SetItemsProcessed(state.iterations());
}

void OuttextxyHiddenPage(benchmark::State& state) {
    drawOurs(state, 1);
}
void OuttextxyShownPage(benchmark::State& state) {
    drawOurs(state, 0);
}

void CairoShowText(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, face.family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, face.emPixels);
    cairo_set_source_rgb(cr, 1.0, 1.0, 0.0);
    for (auto _ : state) {
        cairo_move_to(cr, 10, 10 + face.ascent);
        cairo_show_text(cr, kLine);
    }
    cairo_surface_flush(surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(OuttextxyHiddenPage);
BENCHMARK(OuttextxyShownPage);
BENCHMARK(CairoShowText);

}  // namespace

int main(int argc, char** argv) {
    platform::selectWindowSystem(platform::headless::windowSystem);
    if (initwindow(kWidth, kHeight, "text bench") < 0) return 1;
    useTwentyFourPixelArial();
    std::printf("face: %s, em %.0f px, cell %d px\n", face.family.c_str(), face.emPixels,
                textheight(kLine));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (const double cairo = reporter.seconds("CairoShowText"); cairo > 0) {
        for (const char* ours : {"OuttextxyHiddenPage", "OuttextxyShownPage"}) {
            const double seconds = reporter.seconds(ours);
            if (seconds <= 0) continue;
            std::printf("ratio %s / CairoShowText: %.2f (%s is %.1fx as fast)\n", ours,
                        seconds / cairo, ours, cairo / seconds);
        }
    }
    closegraph();
    return 0;
}
