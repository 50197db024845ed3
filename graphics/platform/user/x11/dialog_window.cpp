// The built-in dialogs' window: its connection, its controls' focus and its event loop.
#include "dialog_window.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace platform::x11 {
namespace {

// Key releases and pointer motion are left out; StructureNotifyMask is what brings the MapNotify
// that nextDialogEvent answers with the focus.
constexpr long kEvents =
    ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;

// Encodes a code point in one to four bytes chosen by its range; for example 0xE9 gives 0xC3 0xA9.
// Values from 0x110000 up give an empty string.
std::string utf8(unsigned long codePoint) {
    std::string bytes;
    if (codePoint < 0x80) {
        bytes += char(codePoint);
    } else if (codePoint < 0x800) {
        bytes += char(0xC0 | codePoint >> 6);
        bytes += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes += char(0xE0 | codePoint >> 12);
        bytes += char(0x80 | (codePoint >> 6 & 0x3F));
        bytes += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x110000) {
        bytes += char(0xF0 | codePoint >> 18);
        bytes += char(0x80 | (codePoint >> 12 & 0x3F));
        bytes += char(0x80 | (codePoint >> 6 & 0x3F));
        bytes += char(0x80 | (codePoint & 0x3F));
    }
    return bytes;
}

// The text a key types, as UTF-8; empty for keys that type nothing.
std::string typedText(KeySym keysym, const char* looked, int length) {
    // Keysyms for printable ASCII and for Latin-1 from 0xA0 to 0xFF are equal to their code
    // points.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return utf8(keysym);
    // A keysym whose top byte is 0x01 carries a Unicode code point in its low 24 bits; for example
    // 0x010020AC types U+20AC.
    if ((keysym & 0xFF000000) == 0x01000000) return utf8(keysym & 0x00FFFFFF);
    // Keypad digits and the like: what XLookupString made of them.
    if (length == 1 && static_cast<unsigned char>(looked[0]) >= 0x20 && looked[0] != 0x7F)
        return std::string(1, looked[0]);
    return {};
}

// A fixed-size dialog window centred on the screen, titled, taking the keyboard, and offering
// the close protocol through `deleteWindow`; with a graphics context that draws in `font`.
XWindow createDialog(Display* display, const VisualChoice& visual, int width, int height,
                     const std::string& title, long events, Atom deleteWindow, XFontStruct* font,
                     GC* gc) {
    const int screen = DefaultScreen(display);
    // Centred, but clamped at 0 so a dialog wider or taller than the screen keeps its top-left
    // corner on it; for example a 400-wide dialog on a 1920-wide screen gets x = 760.
    const int x = std::max(0, (DisplayWidth(display, screen) - width) / 2);
    const int y = std::max(0, (DisplayHeight(display, screen) - height) / 2);
    const XWindow id = createTopLevel(display, visual, x, y, width, height, events, false);
    setTitle(display, id, title);
    fixSize(display, id, x, y, width, height);
    // With WM_DELETE_WINDOW offered, the close box arrives as a ClientMessage, which handle()
    // turns into Cancel.
    XSetWMProtocols(display, id, &deleteWindow, 1);
    XWMHints hints{};
    // The input hint asks the window manager to give this window the keyboard.
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(display, id, &hints);
    // A format-32 property is passed to Xlib as an array of long, so the atom is widened before
    // its address is taken.
    const long type = long(XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False));
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
    *gc = XCreateGC(display, id, 0, nullptr);
    // The context draws in the same font that textWidth measures with, so laid-out widths match
    // the drawn text.
    XSetFont(display, *gc, font->fid);
    return id;
}

// Waits for the dialog's next event and handles those every dialog handles alike: an exposure
// redraws it through `draw`, and being mapped gives it the keyboard (without a window manager
// nobody else does). Returns the first event of any other kind.
XEvent nextDialogEvent(Display* display, XWindow dialog, const std::function<void()>& draw) {
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose) {
            // Only the last exposure of a run redraws, since draw() repaints the whole window.
            if (event.xexpose.count == 0) draw();
        } else if (event.type == MapNotify) {
            // The focus request runs under an ErrorTrap, like the backend's onMapped does.
            ErrorTrap trap(display);
            XSetInputFocus(display, dialog, RevertToParent, CurrentTime);
        } else {
            return event;
        }
    }
}

}  // namespace

DialogWindow::DialogWindow(bool retryDisplay) : display_(openDisplay(retryDisplay)) {
    // The font is loaded only once the display and the visual are in hand, so usable() being true
    // implies both.
    if (display_ && chooseVisual(display_, &visual_)) font_ = XLoadQueryFont(display_, "fixed");
}

DialogWindow::~DialogWindow() {
    // The font is freed before the connection closes, because freeing it goes through that
    // connection.
    if (font_) XFreeFont(display_, font_);
    if (display_) XCloseDisplay(display_);
}

int DialogWindow::textWidth(const std::string& text) const {
    return XTextWidth(font_, text.data(), int(text.size()));
}

template <class C>
C& DialogWindow::add(std::unique_ptr<C> control) {
    // The reference is taken before the pointer moves into controls_; moving a unique_ptr leaves
    // the object in place, so the reference stays valid.
    C& added = *control;
    if (!focus_ && added.takesFocus()) focus_ = &added;
    controls_.push_back(std::move(control));
    return added;
}

Label& DialogWindow::addLabel(int x, int top, std::string text, unsigned long colour) {
    return add(std::make_unique<Label>(x, top, std::move(text), colour));
}

Button& DialogWindow::addButton(const Rect& area, std::string label, Command command,
                                bool isDefault) {
    Button& button = add(std::make_unique<Button>(area, std::move(label), command, isDefault));
    // A later default button replaces an earlier one.
    if (isDefault) defaultButton_ = &button;
    return button;
}

TextField& DialogWindow::addField(const Rect& area, std::string text) {
    return add(std::make_unique<TextField>(area, std::move(text)));
}

ListBox& DialogWindow::addList(const Rect& area, const std::vector<std::string>& items,
                               int current) {
    return add(std::make_unique<ListBox>(area, lineHeight(), items, current));
}

void DialogWindow::run(const std::string& title, int width, int height,
                       const std::function<bool(Command)>& answered) {
    const Atom deleteWindow = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    width_ = width;
    height_ = height;
    id_ = createDialog(display_, visual_, width, height, title, kEvents, deleteWindow, font_, &gc_);
    XMapRaised(display_, id_);
    // Every event that yields no accepted command is followed by a full redraw. Because `answered`
    // may return false, for example to turn down a bad name, the dialog can stay open after Ok.
    for (;;) {
        XEvent event = nextDialogEvent(display_, id_, [this] { draw(); });
        const std::optional<Command> command = handle(event, deleteWindow);
        if (command && answered(*command)) break;
        draw();
    }
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, id_);
    XFlush(display_);
    // Clearing the handles marks the window as no longer running.
    id_ = 0;
    gc_ = nullptr;
}

std::optional<Command> DialogWindow::handle(XEvent& event, Atom deleteWindow) {
    switch (event.type) {
        case KeyPress:
            return key(event.xkey);
        case ButtonPress: {
            const XButtonEvent& press = event.xbutton;
            if (press.button != Button1) return {};
            // The first control in add order whose rectangle holds the point wins; labels never
            // hit.
            const auto hit = std::find_if(controls_.begin(), controls_.end(),
                                          [&](const auto& c) { return c->hit(press.x, press.y); });
            if (hit == controls_.end()) return {};
            // Remembered so that the release goes to this control even when it lands outside it.
            held_ = hit->get();
            // A click gives the focus to a field or a list but leaves it where it is when it
            // lands on a button, so that a name that OK turns down can be put right at once.
            if (held_->takesFocus() && !dynamic_cast<Button*>(held_)) focus_ = held_;
            return held_->press(painter(), press.x, press.y, press.time);
        }
        case ButtonRelease:
            if (event.xbutton.button != Button1 || !held_) return {};
            // held_ is cleared before release runs, so a release without a recorded press does
            // nothing.
            return std::exchange(held_, nullptr)->release(event.xbutton.x, event.xbutton.y);
        case ClientMessage:
            if (Atom(event.xclient.data.l[0]) == deleteWindow) return Command::Cancel;
            return {};
        default:
            return {};
    }
}

std::optional<Command> DialogWindow::key(XKeyEvent& event) {
    char looked[8];
    KeySym keysym = NoSymbol;
    // Besides the keysym, XLookupString writes up to 8 bytes of text, which typedText uses for
    // keys such as keypad digits.
    const int length = XLookupString(&event, looked, sizeof looked, &keysym, nullptr);
    switch (keysym) {
        case XK_Tab:
            // Shift+Tab arrives as XK_Tab with Shift set on some layouts and as XK_ISO_Left_Tab on
            // others, so both cases are handled.
            moveFocus(event.state & ShiftMask ? -1 : 1);
            return {};
        case XK_ISO_Left_Tab:
            moveFocus(-1);
            return {};
        case XK_Return:
        case XK_KP_Enter: {
            const Button* button = enterButton();
            // Without a focused or default button, Enter still means Ok.
            return button ? button->command() : Command::Ok;
        }
        case XK_Escape:
            return Command::Cancel;
        default:
            if (!focus_) return {};
            // Keys other than Tab, Enter and Escape go only to the focused control.
            return focus_->key(
                {keysym, typedText(keysym, looked, length), (event.state & ControlMask) != 0});
    }
}

void DialogWindow::moveFocus(int step) {
    const auto at = std::find_if(controls_.begin(), controls_.end(),
                                 [this](const auto& c) { return c.get() == focus_; });
    // Without a focused control, Tab does nothing.
    if (at == controls_.end()) return;
    const int count = int(controls_.size());
    int index = int(at - controls_.begin());
    // Adding count keeps the index from going negative when step is -1; for example index 0 of 5
    // gives (0 - 1 + 5) % 5 = 4. The loop ends because the focused control itself takes the focus,
    // so at worst it comes back to it.
    do index = (index + step + count) % count;
    while (!controls_[std::size_t(index)]->takesFocus());
    focus_ = controls_[std::size_t(index)].get();
}

Button* DialogWindow::enterButton() const {
    // A focused button is the one Enter presses; otherwise it is the default button.
    if (auto* focused = dynamic_cast<Button*>(focus_)) return focused;
    return defaultButton_;
}

void DialogWindow::draw() {
    const Painter painter = this->painter();
    // The background is filled first, because each control paints only its own area.
    painter.fill({0, 0, width_, height_}, kFace);
    const Control* enter = enterButton();
    for (const auto& control : controls_)
        control->draw(painter, control.get() == focus_ || control.get() == enter);
    XFlush(display_);
}

}  // namespace platform::x11
