// Frames per second of a double-buffered animation, against what the X server can show.
// `./run bench` builds and runs it with the others on a private Xvfb. Alone, on whatever X server
// DISPLAY names: `cmake --preset default -DKORVEX_BENCHMARKS=ON && cmake --build build/default
// --target frame_bench`, then `build/default/bench/frame_bench [seconds]`. Each part runs for
// `seconds` (3 unless given) after a half-second warm-up.
//
// Ours: an 800 by 600 double-buffered window (page 0 shown, drawing on page 1); every frame
// clears the page, draws 200 lines and 50 filled circles from a fixed seeded scene and swaps the
// buffers. Frames drawn are the swaps made; frames shown are the window's presents over the same
// time. The peer, in the same run: a bare Xlib window of the same size on a connection of its
// own, putting a full 800 by 600 shared-memory image (MIT-SHM) on it and waiting for the server
// after each, with a few pixels changed every frame. Its rate is the presentation limit. A third
// figure, for reading the other two: the same frames drawn on the hidden page alone, never
// swapped, the drawing's own rate with nothing shown.
//
// What showing costs: the share of swapped frames that reached the screen (presents / swaps),
// and the CPU time per shown frame of the program's thread and of the window's thread, beside the
// program thread's CPU time per frame drawn on the hidden page.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "frame_scene.h"
#include "windowdata.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = FrameScene::kWidth;
constexpr int kHeight = FrameScene::kHeight;
constexpr double kWarmUpSeconds = 0.5;
constexpr double kTargetShownOverBare = 0.60;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double threadCpuSeconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

// ---------------------------------------------------------------------------------------------
// Ours: the animation through the public interface.
// ---------------------------------------------------------------------------------------------

struct Rates {
    double drawn = 0;  // frames per second
    double shown = 0;
    double hidden = 0;      // the frames drawn on the hidden page, never shown
    double shownShare = 0;  // presents per swap
    // CPU seconds per shown frame of the program's thread and the window's (negative when the
    // window thread's clock cannot be read), and per frame drawn on the hidden page.
    double programCpu = 0;
    double windowCpu = 0;
    double hiddenCpu = 0;
};

// Null when the window could not be opened as asked; the message says why.
const char* runOurs(double seconds, Rates* rates) {
    if (initwindow(kWidth, kHeight, "frame bench", 0, 0, true) < 0) return "no window opened";
    if (getvisualpage() != 0 || getactivepage() != 1) {
        closegraph();
        return "the double-buffered window does not show page 0 while drawing on page 1";
    }
    const FrameScene scene;
    const HWND window = BGI__GetWindowDataPtr()->window;

    for (const Clock::time_point start = Clock::now(); secondsSince(start) < kWarmUpSeconds;)
        scene.drawFrame();

    long frames = 0;
    const long presentsBefore = platform::presentCount(window);
    const double programCpuBefore = threadCpuSeconds();
    const double windowCpuBefore = platform::ownerThreadCpuSeconds(window);
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    while ((elapsed = secondsSince(start)) < seconds) {
        scene.drawFrame();
        ++frames;
    }
    const long presents = platform::presentCount(window) - presentsBefore;
    const double windowCpuAfter = platform::ownerThreadCpuSeconds(window);
    rates->drawn = double(frames) / elapsed;
    rates->shown = double(presents) / elapsed;
    rates->shownShare = double(presents) / double(frames);
    rates->programCpu = (threadCpuSeconds() - programCpuBefore) / double(presents);
    rates->windowCpu = windowCpuBefore < 0 || windowCpuAfter < 0
                           ? -1
                           : (windowCpuAfter - windowCpuBefore) / double(presents);

    // Page 1 stays hidden: nothing asks for a repaint.
    setvisualpage(0);
    setactivepage(1);
    frames = 0;
    const double hiddenCpuBefore = threadCpuSeconds();
    const Clock::time_point hiddenStart = Clock::now();
    while ((elapsed = secondsSince(hiddenStart)) < seconds) {
        scene.drawFrame(false);
        ++frames;
    }
    rates->hidden = double(frames) / elapsed;
    rates->hiddenCpu = (threadCpuSeconds() - hiddenCpuBefore) / double(frames);
    closegraph();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The peer: a bare Xlib window showing a full shared-memory image per frame.
// ---------------------------------------------------------------------------------------------

bool attachFailed = false;
int noteAttachFailure(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

// An 800 by 600 image in shared memory attached to the server; null when the server cannot
// attach it (no MIT-SHM, or a display on another machine).
XImage* makeSharedImage(Display* display, Visual* visual, int depth, XShmSegmentInfo* shm) {
    if (!XShmQueryExtension(display)) return nullptr;
    XImage* image =
        XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, shm, kWidth, kHeight);
    if (!image) return nullptr;
    shm->shmid =
        shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
    shm->shmaddr = shm->shmid < 0 ? reinterpret_cast<char*>(-1)
                                  : static_cast<char*>(shmat(shm->shmid, nullptr, 0));
    shm->readOnly = False;
    bool attached = false;
    if (shm->shmaddr != reinterpret_cast<char*>(-1)) {
        image->data = shm->shmaddr;
        attachFailed = false;
        XSync(display, False);
        XErrorHandler before = XSetErrorHandler(noteAttachFailure);
        XShmAttach(display, shm);
        XSync(display, False);
        XSetErrorHandler(before);
        attached = !attachFailed;
    }
    if (shm->shmid >= 0) shmctl(shm->shmid, IPC_RMID, nullptr);  // freed with its last user
    if (!attached) {
        if (shm->shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm->shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

// Waits until the window is mapped and exposed; false after three seconds.
bool waitForExpose(Display* display, Window window) {
    const Clock::time_point start = Clock::now();
    while (secondsSince(start) < 3) {
        XEvent event;
        while (XCheckWindowEvent(display, window, ExposureMask, &event))
            if (event.type == Expose) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Whether the window shows the image, read back whole: the peer's rate must be of pictures that
// reached the screen.
bool imageIsOnScreen(Display* display, Window window, XImage* image) {
    XImage* shown = XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!shown) return false;
    bool same = true;
    for (int y = 0; y < kHeight && same; ++y)
        for (int x = 0; x < kWidth && same; ++x)
            same = (XGetPixel(shown, x, y) & 0xFFFFFF) == (XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(shown);
    return same;
}

// Frames per second of full-image puts, each waited for; a message on failure. `shared` tells
// whether MIT-SHM was used (otherwise plain XPutImage of memory of our own).
const char* runBare(double seconds, double* fps, bool* shared) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return "the bare part could not open the display";
    const int screen = DefaultScreen(display);
    XVisualInfo visual{};
    if (!XMatchVisualInfo(display, screen, 24, TrueColor, &visual)) {
        XCloseDisplay(display);
        return "the bare part found no 24-bit TrueColor visual";
    }
    XSetWindowAttributes attributes{};
    attributes.colormap =
        XCreateColormap(display, RootWindow(display, screen), visual.visual, AllocNone);
    attributes.event_mask = ExposureMask;
    const Window window = XCreateWindow(
        display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, visual.depth, InputOutput,
        visual.visual, CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, "frame bench: bare Xlib");
    XMapWindow(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);

    XShmSegmentInfo shm{};
    XImage* image = makeSharedImage(display, visual.visual, visual.depth, &shm);
    *shared = image != nullptr;
    if (!image) {
        image = XCreateImage(display, visual.visual, unsigned(visual.depth), ZPixmap, 0,
                             static_cast<char*>(std::calloc(kHeight, kWidth * 4)), kWidth, kHeight,
                             32, 0);
    }
    const char* failure = nullptr;
    if (!image || !image->data) {
        failure = "the bare part could not make its image";
    } else if (!waitForExpose(display, window)) {
        failure = "the bare window was never shown";
    } else {
        // A few pixels move along the image every frame, so every put carries a change.
        long frames = 0;
        auto putFrame = [&] {
            for (int i = 0; i < 16; ++i)
                XPutPixel(image, int((frames * 7 + i * 50) % kWidth),
                          int((frames + i * 37) % kHeight),
                          0xFFFFFFUL & (0x10305UL * std::uint64_t(frames + i)));
            if (*shared)
                XShmPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight, False);
            else
                XPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight);
            XSync(display, False);
            ++frames;
        };
        for (const Clock::time_point start = Clock::now(); secondsSince(start) < kWarmUpSeconds;)
            putFrame();
        frames = 0;
        const Clock::time_point start = Clock::now();
        double elapsed = 0;
        while ((elapsed = secondsSince(start)) < seconds) putFrame();
        *fps = double(frames) / elapsed;
        if (!imageIsOnScreen(display, window, image))
            failure = "the bare window does not show the image it was given";
    }

    if (image && *shared) {
        XShmDetach(display, &shm);
        XSync(display, False);
        image->data = nullptr;  // the segment is ours to detach, not Xlib's to free
        XDestroyImage(image);
        shmdt(shm.shmaddr);
    } else if (image) {
        XDestroyImage(image);  // frees the pixels too
    }
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XFreeColormap(display, attributes.colormap);
    XCloseDisplay(display);
    return failure;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* display = std::getenv("DISPLAY"); !display || !*display) {
        std::fprintf(stderr,
                     "frame_bench: DISPLAY is not set; this benchmark needs an X server, for "
                     "example:\n  Xvfb :95 -screen 0 1280x1024x24 -nolisten tcp -noreset &\n"
                     "  DISPLAY=:95 %s\n",
                     argv[0]);
        return 1;
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (argc > 2 || !(seconds > 0)) {
        std::fprintf(stderr, "usage: %s [seconds, default 3]\n", argv[0]);
        return 1;
    }

    std::printf("Animating for %.1f s: clear, %d lines, %d filled circles, swap per frame...\n",
                seconds, FrameScene::kLines, FrameScene::kCircles);
    Rates ours;
    if (const char* failure = runOurs(seconds, &ours)) {
        std::fprintf(stderr, "frame_bench: %s\n", failure);
        return 1;
    }
    std::printf("Bare Xlib for %.1f s: full 800 x 600 image put and waited for per frame...\n",
                seconds);
    double bare = 0;
    bool shared = false;
    if (const char* failure = runBare(seconds, &bare, &shared)) {
        std::fprintf(stderr, "frame_bench: %s\n", failure);
        return 1;
    }

    const double ratio = ours.shown / bare;
    std::printf("\n%-34s %10s\n", "800 x 600", "frames/s");
    std::printf("%-34s %10.1f\n", "ours shown (presents)", ours.shown);
    std::printf("%-34s %10.1f\n", "ours drawn (swapbuffers)", ours.drawn);
    std::printf("%-34s %10.1f\n", "ours drawn on a hidden page only", ours.hidden);
    std::printf(
        "%-34s %10.1f\n",
        shared ? "bare Xlib (XShmPutImage + XSync)" : "bare Xlib (XPutImage + XSync, no SHM)",
        bare);
    std::printf("\nshown / bare: %.3f (target at least %.2f: %s)\n", ratio, kTargetShownOverBare,
                ratio >= kTargetShownOverBare ? "met" : "NOT met");
    std::printf("shown / drawn on a hidden page only: %.3f (what showing every frame costs)\n",
                ours.shown / ours.hidden);
    std::printf("swapped frames shown: %.3f (presents / swaps)\n", ours.shownShare);
    std::printf("\n%-34s %10s\n", "CPU time", "us/frame");
    std::printf("%-34s %10.1f\n", "program thread, per shown frame", ours.programCpu * 1e6);
    if (ours.windowCpu >= 0)
        std::printf("%-34s %10.1f\n", "window thread, per shown frame", ours.windowCpu * 1e6);
    else
        std::printf("%-34s %10s\n", "window thread, per shown frame", "unknown");
    std::printf("%-34s %10.1f\n", "program thread, per hidden frame", ours.hiddenCpu * 1e6);
    return 0;
}
