// Making, showing and destroying X windows, and the properties window managers read from them.
// A captioned window's X window is its client area and the window manager adds the caption; a
// caption-less window asks for no decorations, is client plus frame in size and draws its frame
// itself. Windows are not resizable, so their size hints pin them to one size. Window::x and y
// follow the outer window's place on the screen, which the default hit test relies on.
#include <X11/Xatom.h>

#include <algorithm>

#include "../../kernel/kernel.h"
#include "x11.h"

namespace platform::x11 {
namespace {

constexpr long kWindowEvents = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                               PointerMotionMask | ExposureMask | StructureNotifyMask |
                               FocusChangeMask;

// Coordinates in the X protocol are signed 16-bit numbers.
int toCoordinate(int value) {
    return std::clamp(value, -32768, 32767);
}

bool isUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x06 ? 2
                                   : (lead >> 4) == 0x0E ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

std::string latin1ToUtf8(const std::string& text) {
    std::string utf8;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += char(0xC0 | (byte >> 6));
            utf8 += char(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

}  // namespace

XWindow createTopLevel(Display* display, const VisualChoice& visual, int x, int y, int width,
                       int height, long events, bool overrideRedirect) {
    XSetWindowAttributes attributes{};
    attributes.colormap = visual.colormap;
    attributes.border_pixel = 0;  // required whenever the visual is not the root window's
    attributes.event_mask = events;
    attributes.override_redirect = overrideRedirect ? True : False;
    // No background: the server leaves exposed areas alone until they are repainted, rather
    // than flashing a colour first.
    attributes.background_pixmap = None;
    return XCreateWindow(
        display, RootWindow(display, DefaultScreen(display)), x, y, unsigned(width),
        unsigned(height), 0, visual.depth, InputOutput, visual.visual,
        CWColormap | CWBorderPixel | CWEventMask | CWOverrideRedirect | CWBackPixmap, &attributes);
}

void setTitle(Display* display, XWindow window, const std::string& title) {
    XStoreName(display, window, title.c_str());
    const std::string utf8 = isUtf8(title) ? title : latin1ToUtf8(title);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
}

void fixSize(Display* display, XWindow window, int x, int y, int width, int height) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = USPosition | PPosition | PMinSize | PMaxSize;
    hints->x = x;
    hints->y = y;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
}

bool X11Backend::create(Window& window) {
    const int frame = window.frame;
    // An X window has at least one pixel; an empty client area gets that one pixel and an empty
    // screen picture.
    const int outerWidth = std::max(1, window.clientWidth + 2 * frame);
    const int outerHeight = std::max(1, window.clientHeight + 2 * frame);

    auto native = std::make_unique<X11Window>();
    native->id = createTopLevel(display_, visual_, toCoordinate(window.x), toCoordinate(window.y),
                                outerWidth, outerHeight, kWindowEvents, false);
    XGCValues values{};
    values.graphics_exposures = False;
    native->gc = XCreateGC(display_, native->id, GCGraphicsExposures, &values);
    setWindowProperties(window, native->id, outerWidth, outerHeight);
    if (!attachScreen(window, *native)) {
        XFreeGC(display_, native->gc);
        XDestroyWindow(display_, native->id);
        XFlush(display_);
        return false;
    }
    windows_[native->id] = &window;
    window.native = native.release();
    XFlush(display_);
    return true;
}

void X11Backend::setWindowProperties(Window& window, XWindow id, int outerWidth, int outerHeight) {
    setTitle(display_, id, window.title);
    XSetWMProtocols(display_, id, &wmDeleteWindow_, 1);
    fixSize(display_, id, window.x, window.y, outerWidth, outerHeight);

    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display_, id, &hints);

    char name[] = "korvex";
    char className[] = "Korvex";
    XClassHint classHint{name, className};
    XSetClassHint(display_, id, &classHint);

    if (window.captionless()) {
        // The Motif hints: flags (the decorations field is set), functions, decorations (none),
        // input mode, status. Window managers still honour them for undecorated windows.
        const long motifHints[5] = {2, 0, 0, 0, 0};
        const Atom motif = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
        XChangeProperty(display_, id, motif, motif, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motifHints), 5);
    }
}

void X11Backend::destroy(Window& window) {
    X11Window* native = nativeOf(window);
    if (!native) return;
    if (menu_ && &menu_->owner() == &window) menu_.reset();
    if (moving_ == &window) endMove();
    releaseScreen(window, *native);
    windows_.erase(native->id);
    XFreeGC(display_, native->gc);
    XDestroyWindow(display_, native->id);
    XFlush(display_);
    delete native;
    window.native = nullptr;
}

void X11Backend::show(Window& window) {
    X11Window* native = nativeOf(window);
    if (!native) return;
    // Focus can only go to a viewable window, so it is given when the map arrives. Without a
    // window manager nobody else would give it.
    native->focusOnMap = true;
    XMapRaised(display_, native->id);
    XFlush(display_);
}

void X11Backend::drawFrame(Window& window) {
    X11Window* native = nativeOf(window);
    const int width = window.clientWidth + 2 * window.frame;
    const int height = window.clientHeight + 2 * window.frame;
    drawBevel(display_, native->id, native->gc, 0, 0, width, height, true);
    for (int ring = 2; ring < window.frame; ++ring) {
        drawRing(display_, native->id, native->gc, ring, ring, width - 2 * ring, height - 2 * ring,
                 kFace, kFace);
    }
}

void X11Backend::updatePosition(Window& window) {
    X11Window* native = nativeOf(window);
    int x = 0, y = 0;
    XWindow child = 0;
    if (!XTranslateCoordinates(display_, native->id, root_, 0, 0, &x, &y, &child)) return;
    if (!window.captionless()) {
        // The outer window starts where the window manager's decorations do.
        const Atom extents = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, native->id, extents, 0, 4, False, XA_CARDINAL, &type,
                               &format, &count, &remaining, &data) == Success &&
            data && format == 32 && count == 4) {
            const long* sizes = reinterpret_cast<const long*>(data);  // left, right, top, bottom
            x -= int(sizes[0]);
            y -= int(sizes[2]);
        }
        if (data) XFree(data);
    }
    window.x = x;
    window.y = y;
}

}  // namespace platform::x11
