// Opening connections to the X server and the process-wide handling of its failures. Xlib has
// one error handler and one connection-loss handler per process; they are installed once, before
// the first connection, and serve every thread: protocol errors are either collected by the
// calling thread's ErrorTrap or reported on standard error, and a lost connection ends the
// process with status 1 rather than leaving a window thread blocked forever.
//
// A loaded server may refuse a new connection for a moment, and one still starting is not there
// yet; such a failure is tried again for about a second before it is reported, and the report
// says which display could not be reached and why.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "../../kernel/kernel.h"
#include "x11.h"

namespace platform::x11 {
namespace {

thread_local ErrorTrap* innermostTrap = nullptr;

int onConnectionLost(Display*) {
    // Xlib ends the process itself if this returns. ExitProcess lets only the first thread
    // through; another losing its own connection meanwhile waits for that exit.
    static std::atomic<bool> told{false};
    if (!told.exchange(true)) {
        std::fputs("Korvex: the X server connection was lost; ending.\n", stderr);
        std::fflush(stderr);
    }
    ExitProcess(1);  // an error: the program did not end as it meant to
}

// The waits between attempts to connect: short at first, 0.9 seconds in all.
using namespace std::chrono_literals;
constexpr std::chrono::milliseconds kRetryWaits[] = {50ms, 100ms, 200ms, 250ms, 300ms};

// The failures that may pass: the server busy, resetting the connection, or not listening yet.
bool mayPass(int error) {
    switch (error) {
        case EAGAIN:
        case EINTR:
        case ECONNREFUSED:
        case ECONNRESET:
        case ENOENT:
        case ETIMEDOUT:
            return true;
        default:
            return false;
    }
}

void reportFailure(const std::string& reason) {
    SetLastErrorText(ERROR_DISPLAY_UNAVAILABLE, ("Cannot open the X display" + reason).c_str());
}

}  // namespace

int onProtocolError(Display* display, XErrorEvent* error) {
    for (ErrorTrap* trap = innermostTrap; trap; trap = trap->outer_) {
        if (trap->display_ == display && error->serial >= trap->firstRequest_) {
            if (trap->errorCode_ == 0) trap->errorCode_ = error->error_code;
            return 0;
        }
    }
    // An unexpected error is a fault worth seeing, but not worth ending the program for.
    char text[160];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "Korvex: X error: %s (request %d.%d)\n", text, error->request_code,
                 error->minor_code);
    return 0;
}

ErrorTrap::ErrorTrap(Display* display)
    : display_(display), firstRequest_(NextRequest(display)), outer_(innermostTrap) {
    innermostTrap = this;
}

ErrorTrap::~ErrorTrap() {
    // Errors of trapped requests may still be on their way; they belong to this trap.
    if (LastKnownRequestProcessed(display_) + 1 < NextRequest(display_)) XSync(display_, False);
    innermostTrap = outer_;
}

bool ErrorTrap::failed() {
    XSync(display_, False);
    return errorCode_ != 0;
}

Display* openDisplay(bool retry) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        XInitThreads();
        XSetErrorHandler(onProtocolError);
        XSetIOErrorHandler(onConnectionLost);
    });
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        reportFailure(": DISPLAY is not set.");
        return nullptr;
    }
    for (std::size_t attempt = 0;; ++attempt) {
        errno = 0;
        if (Display* display = XOpenDisplay(name)) return display;
        // Xlib leaves the errno of the failed connect; none when the name was not understood
        // or the server turned the client away.
        const int error = errno;
        if (retry && mayPass(error) && attempt < std::size(kRetryWaits)) {
            std::this_thread::sleep_for(kRetryWaits[attempt]);
            continue;
        }
        const std::string why = error ? std::generic_category().message(error)
                                      : "the X server there could not be reached";
        reportFailure(std::string(" ") + name + ": " + why + ".");
        return nullptr;
    }
}

namespace {

bool pixelsAreRgb32(Display* display, const XVisualInfo& info) {
    if (info.c_class != TrueColor || (info.depth != 24 && info.depth != 32)) return false;
    if (info.red_mask != 0xFF0000 || info.green_mask != 0xFF00 || info.blue_mask != 0xFF)
        return false;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool fourBytes = false;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == info.depth) fourBytes = formats[i].bits_per_pixel == 32;
    }
    if (formats) XFree(formats);
    return fourBytes;
}

}  // namespace

bool chooseVisual(Display* display, VisualChoice* choice) {
    const int screen = DefaultScreen(display);
    Visual* standard = DefaultVisual(display, screen);
    XVisualInfo candidates[3];
    int count = 0;
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(standard);
    wanted.screen = screen;
    int matches = 0;
    if (XVisualInfo* found =
            XGetVisualInfo(display, VisualIDMask | VisualScreenMask, &wanted, &matches)) {
        if (matches > 0) candidates[count++] = found[0];
        XFree(found);
    }
    // A 32-bit visual comes last: its pixels carry alpha, which our pages leave at zero.
    for (int depth : {24, 32}) {
        if (XMatchVisualInfo(display, screen, depth, TrueColor, &candidates[count])) ++count;
    }
    for (int i = 0; i < count; ++i) {
        if (!pixelsAreRgb32(display, candidates[i])) continue;
        choice->visual = candidates[i].visual;
        choice->depth = candidates[i].depth;
        // Resources of the connection, the colormap included, go when it closes.
        choice->colormap = candidates[i].visual == standard
                               ? DefaultColormap(display, screen)
                               : XCreateColormap(display, RootWindow(display, screen),
                                                 candidates[i].visual, AllocNone);
        return true;
    }
    return false;
}

}  // namespace platform::x11
