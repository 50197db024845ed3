// What recording (KORVEX_RECORD) costs an animation: frames per second of a 640 by 480
// double-buffered animation without and with recording, side by side, headless and on X11 when
// DISPLAY names a server. `./run bench` runs it on a private Xvfb; alone:
// `build/default/bench/record_bench [seconds]` (2 unless given, after a half-second warm-up, the
// best of three runs).
//
// Recording is chosen per process, so each measurement runs in a process of its own: this program
// runs itself with "--animate SECONDS" and the environment to measure in. Each frame fills the
// page, moves 24 filled circles and a bar across it and swaps the buffers, so every frame differs
// from the last over most of the window: much for the recorder to encode.
#include <sys/resource.h>

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "windowdata.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kCircles = 24;
constexpr double kWarmUpSeconds = 0.5;
constexpr double kMostCost = 0.20;  // of the frame rate
constexpr int kRuns = 3;            // of each measurement

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void drawFrame(long frame) {
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, kWidth, kHeight);
    for (int i = 0; i < kCircles; ++i) {
        const int x = int((frame * (3 + i % 5) + i * 97) % (kWidth + 80)) - 40;
        const int y = 20 + i * (kHeight - 40) / kCircles;
        setfillstyle(SOLID_FILL, 1 + i % 15);
        fillellipse(x, y, 18, 18);
    }
    setfillstyle(SOLID_FILL, YELLOW);
    bar(0, kHeight - 30, int(frame * 4 % kWidth), kHeight - 10);
    swapbuffers();
}

// One measurement, in a process of its own: prints "DRAWN_FPS SHOWN_FPS PEAK_KB", frames drawn
// being the swaps made and frames shown the window's presents.
int animate(double seconds) {
    if (initwindow(kWidth, kHeight, "record bench", 0, 0, true) < 0) return 1;
    long frame = 0;
    for (const Clock::time_point start = Clock::now(); secondsSince(start) < kWarmUpSeconds;)
        drawFrame(frame++);
    long frames = 0;
    const HWND window = BGI__GetWindowDataPtr()->window;
    const long presentsBefore = platform::presentCount(window);
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    while ((elapsed = secondsSince(start)) < seconds) {
        drawFrame(frame++);
        ++frames;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long presents = platform::presentCount(window) - presentsBefore;
    std::printf("%f %f %ld\n", double(frames) / elapsed, double(presents) / elapsed,
                usage.ru_maxrss);
    std::fflush(stdout);
    closegraph();
    return 0;
}

struct Measure {
    double drawn = 0;  // frames per second
    double shown = 0;
    long peakKb = 0;
};

// Runs this program's measurement with `environment` (env's arguments); false on failure.
bool measure(const std::string& self, const std::string& environment, double seconds,
             Measure* figures) {
    const std::string command =
        "env " + environment + " '" + self + "' --animate " + std::to_string(seconds);
    FILE* output = popen(command.c_str(), "r");
    if (!output) return false;
    const bool read =
        std::fscanf(output, "%lf %lf %ld", &figures->drawn, &figures->shown, &figures->peakKb) == 3;
    return pclose(output) == 0 && read;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--animate") return animate(std::atof(argv[2]));
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    if (argc > 2 || !(seconds > 0)) {
        std::fprintf(stderr, "usage: %s [seconds, default 2]\n", argv[0]);
        return 1;
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string gif = (std::filesystem::temp_directory_path() /
                             ("record_bench_" + std::to_string(getpid()) + ".gif"))
                                .string();
    const char* display = std::getenv("DISPLAY");
    struct System {
        const char* name;
        const char* environment;
    };
    const System systems[] = {{"headless", "KORVEX_HEADLESS=1"}, {"X11", "-u KORVEX_HEADLESS"}};

    std::printf(
        "Animating %d x %d for %.1f s per measurement: fill, %d circles and a bar, swap...\n",
        kWidth, kHeight, seconds, kCircles);
    std::printf("\n%-18s %10s %13s %8s\n", "", "plain fps", "recorded fps", "cost");
    bool met = true;
    for (const System& system : systems) {
        if (std::string(system.name) == "X11" && (!display || !*display)) {
            std::printf("%-10s (DISPLAY is not set: skipped)\n", system.name);
            continue;
        }
        // The best of a few runs of each, taken in turn, so that a busy moment of the machine
        // weighs on neither side alone.
        Measure plain, recorded;
        std::uintmax_t size = 0;
        const std::string base =
            std::string("-u KORVEX_RECORD_FPS -u KORVEX_RECORD ") + system.environment;
        for (int run = 0; run < kRuns; ++run) {
            Measure once, onceRecorded;
            if (!measure(self, base, seconds, &once) ||
                !measure(self, base + " KORVEX_RECORD='" + gif + "'", seconds, &onceRecorded)) {
                std::fprintf(stderr, "record_bench: the %s measurement failed\n", system.name);
                return 1;
            }
            std::error_code error;
            size = std::filesystem::file_size(gif, error);
            if (error) {
                std::fprintf(stderr, "record_bench: the %s measurement made no recording\n",
                             system.name);
                return 1;
            }
            std::filesystem::remove(gif, error);
            if (once.drawn + once.shown > plain.drawn + plain.shown) plain = once;
            if (onceRecorded.drawn + onceRecorded.shown > recorded.drawn + recorded.shown)
                recorded = onceRecorded;
        }
        const auto report = [&](const char* what, double plainFps, double recordedFps) {
            const double cost = 1 - recordedFps / plainFps;
            met = met && cost <= kMostCost;
            std::printf("%-8s %-9s %10.1f %13.1f %7.1f%%\n", system.name, what, plainFps,
                        recordedFps, 100 * cost);
        };
        report("drawn", plain.drawn, recorded.drawn);
        report("shown", plain.shown, recorded.shown);
        std::printf("%-8s recording: %ld KB more memory at its peak, a GIF of %.1f MB\n",
                    system.name, recorded.peakKb - plain.peakKb, double(size) / 1e6);
    }
    std::printf("\nrecording cost at most %.0f%% of the frame rate: %s\n", 100 * kMostCost,
                met ? "met" : "NOT met");
    return 0;
}
