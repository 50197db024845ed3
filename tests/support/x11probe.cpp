/*
 * Gives a test its own connection to the X server, for finding windows, faking keys and pointer
 * moves through XTest, and reading pixels back. X11Probe opens the display in its constructor and
 * closes it in its destructor. Every call goes through that one connection, and each call that
 * changes the server ends with XSync, so the server has the requests before the call returns. The
 * first probe installs a process-wide error handler. That handler swallows errors on any
 * connection in the registry the constructor and destructor keep, and passes all other errors on
 * to the handler that was there before. Waiting calls poll through waitFor, and pixels read with
 * XGetImage are masked to their low 24 bits.
 */
#include "x11probe.h"

// gtest comes before Xlib, whose None macro breaks it; sorting would put it after.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Windows come and go while a test looks at them: a program that ends destroys its window
// between two requests of a search. Errors on a probe's own connection are therefore expected
// and show in the calls' results; Xlib's process-wide handler, which by default ends the
// program, still sees every error of other connections.
// Never destroyed: a probe on another thread may still be closing while a child process that
// a test started ends through exit.
std::mutex& probeDisplaysMutex = *new std::mutex;
std::multiset<Display*>& probeDisplays = *new std::multiset<Display*>;  // addresses may come back
// The handler in place before the first probe installed its own, or null; errors from other
// connections are handed on to it.
XErrorHandler handlerBeforeProbes = nullptr;

// Returns 0 for a registered probe display, so its error is dropped; for any other display the
// earlier handler decides, and with none the error is dropped too.
int tolerateProbeErrors(Display* display, XErrorEvent* error) {
    {
        std::lock_guard lock(probeDisplaysMutex);
        // The lock is released before the earlier handler runs, so a slow or exiting handler does
        // not hold up probes on other threads.
        if (probeDisplays.count(display)) return 0;
    }
    return handlerBeforeProbes ? handlerBeforeProbes(display, error) : 0;
}

// Tests the predicate before looking at the clock, so waitMs 0 still tries once; polls every 5 ms,
// so a 3000 ms wait makes at most about 600 attempts.
template <typename Predicate>
bool waitFor(int waitMs, Predicate predicate) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (predicate()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Depth first over the whole tree, not only the root's children: each child's own name is checked
// before its subtree. A window that vanishes mid-search makes XQueryTree or XFetchName fail, and
// that branch just yields 0.
Window searchByName(Display* display, Window root, const std::string& title) {
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
        if (!found) found = searchByName(display, children[i], title);
    }
    // XQueryTree allocates the list; it is freed once all children have been visited or a match
    // ends the loop.
    if (children) XFree(children);
    return found;
}

}  // namespace

// Window coordinates are turned into a column and row of the rectangle; for left 10, top 20, width
// 5, at(12, 21) reads index 1 * 5 + 2 = 7.
std::uint32_t Picture::at(int x, int y) const {
    const int column = x - left, row = y - top;
    if (column < 0 || row < 0 || column >= width || row >= height) return 0xFFFFFFFFu;
    return pixels[std::size_t(row) * std::size_t(width) + std::size_t(column)];
}

// Each 0x00RRGGBB pixel becomes three bytes R, G, B; the result is the stream's state after the
// last write, before the file is closed.
bool Picture::writePpm(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (std::uint32_t pixel : pixels) {
        const char rgb[3] = {char(pixel >> 16), char(pixel >> 8), char(pixel)};
        out.write(rgb, 3);
    }
    return bool(out);
}

// XOpenDisplay(nullptr) uses $DISPLAY. ADD_FAILURE does not stop the test, so the probe goes on
// with a null display_.
X11Probe::X11Probe() : display_(XOpenDisplay(nullptr)) {
    if (!display_) {
        ADD_FAILURE() << "no X display: run the X11 tests through ./run test";
        return;
    }
    static std::once_flag installed;
    // std::call_once makes only the first probe replace the handler, so handlerBeforeProbes never
    // ends up pointing at tolerateProbeErrors itself.
    std::call_once(installed, [] { handlerBeforeProbes = XSetErrorHandler(tolerateProbeErrors); });
    std::lock_guard lock(probeDisplaysMutex);
    // Registered only after the handler is in place; errors on this connection from now on are
    // dropped.
    probeDisplays.insert(display_);
}

X11Probe::~X11Probe() {
    if (!display_) return;
    // Closed while still registered, so errors raised during the close are still dropped.
    XCloseDisplay(display_);
    std::lock_guard lock(probeDisplaysMutex);
    // erase(find) takes out just one entry, so another probe whose connection has the same address
    // stays registered.
    probeDisplays.erase(probeDisplays.find(display_));
}

// A window counts as found only once it is viewable. When the wait runs out, the result is
// whatever the last search returned, which may be a window that is not yet viewable.
unsigned long X11Probe::findWindow(const std::string& title, int waitMs) {
    Window found = 0;
    waitFor(waitMs, [&] {
        found = searchByName(display_, DefaultRootWindow(display_), title);
        return found != 0 && isViewable(found);
    });
    return found;
}

// A window that cannot be read, for example one already destroyed, gives false; IsViewable needs
// the window and all its ancestors mapped.
bool X11Probe::isViewable(unsigned long window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) &&
           attributes.map_state == IsViewable;
}

// Only an exact match counts: focus on a child window, or PointerRoot, does not count as the
// window's focus.
bool X11Probe::waitForFocus(unsigned long window, int waitMs) {
    return waitFor(waitMs, [&] {
        Window focused = 0;
        int revertTo = 0;
        XGetInputFocus(display_, &focused, &revertTo);
        return focused == window;
    });
}

// Zero-initialised, so a window that cannot be read reports 0 by 0.
void X11Probe::size(unsigned long window, int* width, int* height) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    *width = attributes.width;
    *height = attributes.height;
}

unsigned char X11Probe::keycodeFor(unsigned long keysym) {
    KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code != 0) return code;
    // Put the keysym on the highest key code that has no symbol.
    int low, high;
    // The range of key codes the server allows; the search goes downward from its top.
    XDisplayKeycodes(display_, &low, &high);
    for (int candidate = high; candidate >= low; --candidate) {
        int perCode = 0;
        KeySym* symbols = XGetKeyboardMapping(display_, KeyCode(candidate), 1, &perCode);
        // A code counts as spare when its first symbol is NoSymbol; a failed lookup returns null
        // and does not count.
        const bool empty = symbols && symbols[0] == NoSymbol;
        if (symbols) XFree(symbols);
        if (empty) {
            KeySym mapping[2] = {KeySym(keysym), KeySym(keysym)};
            // The keysym goes into both the unshifted and the shifted column, so it types the same
            // with or without Shift.
            XChangeKeyboardMapping(display_, candidate, 2, mapping, 1);
            XSync(display_, False);
            // XSync only makes sure the server has the new mapping; the 50 ms pause gives the
            // change time to take effect before a key on the new code is faked.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return KeyCode(candidate);
        }
    }
    // No key code was free; callers assert on this 0.
    return 0;
}

void X11Probe::tap(unsigned long keysym, bool shift) {
    const KeyCode code = keycodeFor(keysym);
    // ASSERT_NE returns from tap at once, so no key event is sent for a keysym without a code.
    ASSERT_NE(code, 0) << "no key code for keysym " << keysym;
    const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, True, 0);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, False, 0);
    XSync(display_, False);
}

// Codes are all resolved first, so any remapping and its pause happen before the first press; the
// presses then go out back to back and one XSync flushes them together.
void X11Probe::tapAll(const std::vector<unsigned long>& keysyms) {
    std::vector<KeyCode> codes;
    for (unsigned long keysym : keysyms) {
        codes.push_back(keycodeFor(keysym));  // a new mapping is settled before any key goes
        ASSERT_NE(codes.back(), 0) << "no key code for keysym " << keysym;
    }
    for (KeyCode code : codes) {
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
    }
    XSync(display_, False);
}

void X11Probe::moveTo(unsigned long window, int x, int y) {
    const Window root = DefaultRootWindow(display_);
    int rootX = 0, rootY = 0;
    Window child = 0;
    // Turns window coordinates into root coordinates; the XTest motion is absolute on the default
    // screen.
    XTranslateCoordinates(display_, window, root, x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, 0);
    XSync(display_, False);
}

void X11Probe::click(unsigned long window, int x, int y, unsigned button) {
    moveTo(window, x, y);
    XTestFakeButtonEvent(display_, button, True, 0);
    XTestFakeButtonEvent(display_, button, False, 0);
    XSync(display_, False);
}

// A failed read gives 0xFFFFFFFF, the value Picture::at gives outside its rectangle, which no
// 24-bit colour can equal.
std::uint32_t X11Probe::pixel(unsigned long window, int x, int y) {
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFu;
    const std::uint32_t value = std::uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return value;
}

Picture X11Probe::picture(unsigned long window, int x, int y, int width, int height) {
    Picture picture;
    XImage* image =
        XGetImage(display_, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return picture;
    // left and top are the read's own origin, so Picture::at takes the same window coordinates the
    // read did.
    picture = Picture{x, y, width, height, {}};
    picture.pixels.reserve(std::size_t(width) * std::size_t(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            picture.pixels.push_back(std::uint32_t(XGetPixel(image, column, row)) & 0xFFFFFFu);
    XDestroyImage(image);
    return picture;
}

bool X11Probe::waitForPixel(unsigned long window, int x, int y, std::uint32_t rgb, int waitMs) {
    return waitFor(waitMs, [&] { return pixel(window, x, y) == rgb; });
}

// A WM_PROTOCOLS message with WM_DELETE_WINDOW in its first word; with an empty event mask the
// server delivers it to the client that created the window.
void X11Probe::requestClose(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}
