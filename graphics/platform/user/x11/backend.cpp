// The X11 window system for one thread: its own Xlib connection, opened when the thread makes its
// first window and closed when the thread's queue shuts down (after its windows are destroyed).
// It refuses displays whose pixels are not 0x00RRGGBB in 32 bits, so pages reach the screen
// without conversion. The first one also opens the connection the process keeps for its life.
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "../../kernel/kernel.h"
#include "x11.h"

// After the layer's own headers, as in x11.h.
#include <X11/XKBlib.h>

namespace platform {

namespace {

// A connection kept open from the first window until the process ends, idle: a server that
// resets when its last client leaves (Xvfb without -noreset, a bare X session) would otherwise
// reset as the program closes its only window, and the next window could not open.
void keepServerFromResetting() {
    [[maybe_unused]] static Display* const kept = x11::openDisplay();
}

}  // namespace

std::unique_ptr<WindowBackend> makeX11Backend(MessageQueue&) {
    Display* display = x11::openDisplay();
    if (!display) return nullptr;  // the last error says why
    keepServerFromResetting();
    x11::VisualChoice visual;
    if (!x11::chooseVisual(display, &visual)) {
        XCloseDisplay(display);
        SetLastError(ERROR_DISPLAY_UNSUPPORTED);
        return nullptr;
    }
    // Without its wake-up descriptor the thread could never be woken from its wait (with the
    // process out of descriptors, for example): the window fails instead.
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        SetLastError(DWORD(errno));
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<x11::X11Backend>(display, visual, wakeFd);
}

namespace x11 {

X11Backend::X11Backend(Display* display, const VisualChoice& visual, int wakeFd)
    : display_(display),
      wakeFd_(wakeFd),
      screen_(DefaultScreen(display)),
      root_(RootWindow(display, screen_)),
      visual_(visual),
      shmAvailable_(XShmQueryExtension(display)),
      wmProtocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
      wmDeleteWindow_(XInternAtom(display, "WM_DELETE_WINDOW", False)) {
    // A held key then repeats as presses alone, as key-down messages repeat, instead of
    // release-press pairs.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display, True, &detectable);
}

X11Backend::~X11Backend() {
    menu_.reset();
    if (menuFont_) XFreeFont(display_, menuFont_);
    XCloseDisplay(display_);
    close(wakeFd_);
}

void X11Backend::minimize(Window& window) {
    if (X11Window* native = nativeOf(window)) {
        XIconifyWindow(display_, native->id, screen_);
        XFlush(display_);
    }
}

}  // namespace x11
}  // namespace platform
