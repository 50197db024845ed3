// The window menu: X11 offers no system menu a program can add to, so the window's menu opens as
// a small popup at the client area's top-left corner. The popup takes a copy of the entries when
// it opens. Choosing an entry posts WM_SYSCOMMAND with its id to the window, as the system menu
// would; Escape, a press outside the popup or the window losing the focus close it unchosen.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>

#include "x11.h"

namespace platform::x11 {
namespace {

constexpr int kBorder = 3;  // the raised edge and one pixel of face colour
constexpr int kTextIndent = 18;
constexpr int kSeparatorHeight = 9;
constexpr int kMinimumWidth = 120;
// Keys are taken too, for when the focus follows the pointer onto the popup.
constexpr long kMenuEvents = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                             ButtonReleaseMask | PointerMotionMask;

bool isSeparator(const MenuItem& item) {
    return item.flags & MF_SEPARATOR;
}

}  // namespace

PopupMenu::PopupMenu(Display* display, const VisualChoice& visual, XFontStruct* font, Window& owner,
                     int rootX, int rootY)
    : display_(display), owner_(owner), font_(font), items_(owner.systemMenu.items) {
    const int entryHeight = font->ascent + font->descent + 6;
    int bottom = kBorder;
    int textWidth = 0;
    for (const MenuItem& item : items_) {
        tops_.push_back(bottom);
        if (isSeparator(item)) {
            bottom += kSeparatorHeight;
        } else {
            bottom += entryHeight;
            textWidth =
                std::max(textWidth, XTextWidth(font, item.text.data(), int(item.text.size())));
        }
    }
    tops_.push_back(bottom);
    width_ = std::max(kMinimumWidth, textWidth + 2 * (kTextIndent + kBorder));
    height_ = bottom + kBorder;

    id_ = createTopLevel(display, visual, rootX, rootY, width_, height_, kMenuEvents, true);
    setTitle(display, id_, "Korvex menu");
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const long popupMenu = long(XInternAtom(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False));
    XChangeProperty(display, id_, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&popupMenu), 1);
    gc_ = XCreateGC(display, id_, 0, nullptr);
    XSetFont(display, gc_, font->fid);
    step(+1);
    // An override-redirect window is viewable as soon as it is mapped, so the grab can follow.
    XMapRaised(display, id_);
    XGrabPointer(display, id_, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XFlush(display);
}

PopupMenu::~PopupMenu() {
    XUngrabPointer(display_, CurrentTime);
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, id_);
    XFlush(display_);
}

bool PopupMenu::hasChoices(const Menu& menu) {
    return std::any_of(menu.items.begin(), menu.items.end(),
                       [](const MenuItem& item) { return !isSeparator(item); });
}

void PopupMenu::draw() {
    XSetForeground(display_, gc_, kFace);
    XFillRectangle(display_, id_, gc_, 0, 0, unsigned(width_), unsigned(height_));
    drawBevel(display_, id_, gc_, 0, 0, width_, height_, true);
    const int inner = width_ - 2 * kBorder;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const int top = tops_[i], bottom = tops_[i + 1];
        if (isSeparator(items_[i])) {
            const int middle = (top + bottom) / 2;
            XSetForeground(display_, gc_, kShadow);
            XFillRectangle(display_, id_, gc_, kBorder + 2, middle - 1, unsigned(inner - 4), 1);
            XSetForeground(display_, gc_, kLight);
            XFillRectangle(display_, id_, gc_, kBorder + 2, middle, unsigned(inner - 4), 1);
            continue;
        }
        const bool lit = int(i) == highlight_;
        if (lit) {
            XSetForeground(display_, gc_, kSelection);
            XFillRectangle(display_, id_, gc_, kBorder, top, unsigned(inner),
                           unsigned(bottom - top));
        }
        XSetForeground(display_, gc_, lit ? kLight : kText);
        const std::string& text = items_[i].text;
        XDrawString(display_, id_, gc_, kBorder + kTextIndent, top + 3 + font_->ascent, text.data(),
                    int(text.size()));
    }
    XFlush(display_);
}

PopupMenu::Outcome PopupMenu::key(KeySym keysym) {
    switch (keysym) {
        case XK_Up:
        case XK_KP_Up:
            step(-1);
            draw();
            return Outcome::Open;
        case XK_Down:
        case XK_KP_Down:
            step(+1);
            draw();
            return Outcome::Open;
        case XK_Return:
        case XK_KP_Enter:
            return highlight_ >= 0 ? Outcome::Chosen : Outcome::Closed;
        case XK_Escape:
            return Outcome::Closed;
        default:
            return chooseByLetter(keysym);
    }
}

// A letter chooses the first entry whose text starts with it, as menus conventionally allow.
PopupMenu::Outcome PopupMenu::chooseByLetter(KeySym keysym) {
    if (keysym > 0xFF || !std::isalpha(int(keysym))) return Outcome::Open;
    const int letter = std::tolower(int(keysym));
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::string& text = items_[i].text;
        if (!isSeparator(items_[i]) && !text.empty() &&
            std::tolower(static_cast<unsigned char>(text[0])) == letter) {
            highlight_ = int(i);
            return Outcome::Chosen;
        }
    }
    return Outcome::Open;
}

PopupMenu::Outcome PopupMenu::press(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Outcome::Closed;
    const int entry = entryAt(x, y);
    if (entry < 0 || isSeparator(items_[std::size_t(entry)])) return Outcome::Open;
    highlight_ = entry;
    return Outcome::Chosen;
}

void PopupMenu::hover(int x, int y) {
    const int entry = entryAt(x, y);
    if (entry < 0 || entry == highlight_ || isSeparator(items_[std::size_t(entry)])) return;
    highlight_ = entry;
    draw();
}

int PopupMenu::entryAt(int x, int y) const {
    if (x < kBorder || x >= width_ - kBorder) return -1;
    for (std::size_t i = 0; i + 1 < tops_.size(); ++i) {
        if (y >= tops_[i] && y < tops_[i + 1]) return int(i);
    }
    return -1;
}

void PopupMenu::step(int direction) {
    const int count = int(items_.size());
    int index = highlight_;
    for (int tried = 0; tried < count; ++tried) {
        index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
        if (!isSeparator(items_[std::size_t(index)])) {
            highlight_ = index;
            return;
        }
    }
}

void X11Backend::openMenu(Window& window) {
    X11Window* native = nativeOf(window);
    if (!native) return;
    menu_.reset();
    if (moving_) endMove();
    if (!PopupMenu::hasChoices(window.systemMenu)) return;
    if (!menuFont_) menuFont_ = XLoadQueryFont(display_, "fixed");
    if (!menuFont_) return;
    int x = 0, y = 0;
    XWindow child = 0;
    XTranslateCoordinates(display_, native->id, root_, window.frame, window.frame, &x, &y, &child);
    menu_ = std::make_unique<PopupMenu>(display_, visual_, menuFont_, window, x, y);
}

bool X11Backend::menuEvent(XEvent& event) {
    const bool onMenu = event.xany.window == menu_->id();
    switch (event.type) {
        case Expose:
            if (onMenu && event.xexpose.count == 0) menu_->draw();
            return onMenu;
        case KeyPress: {
            // The focus stays on the window, so its keys are the menu's while it is open.
            const Key key = translateKey(event.xkey);
            finishMenu(opensWindowMenu(key, event.xkey.state) ? PopupMenu::Outcome::Closed
                                                              : menu_->key(key.keysym));
            return true;
        }
        case KeyRelease:
            return true;
        case ButtonPress:
            // The pointer grab reports presses outside our windows to the popup, off its area.
            swallowedButtons_ |= buttonBit(event.xbutton.button);
            finishMenu(onMenu ? menu_->press(event.xbutton.x, event.xbutton.y)
                              : PopupMenu::Outcome::Closed);
            return true;
        case MotionNotify:
            if (onMenu) menu_->hover(event.xmotion.x, event.xmotion.y);
            return onMenu;
        case FocusOut: {
            // The focus merely following the pointer onto the popup keeps the menu open.
            const XFocusChangeEvent& focus = event.xfocus;
            X11Window* owner = nativeOf(menu_->owner());
            if (focus.window == owner->id && focus.mode == NotifyNormal &&
                focus.detail != NotifyPointer && focus.detail != NotifyInferior) {
                finishMenu(PopupMenu::Outcome::Closed);
            }
            return false;
        }
        default:
            return onMenu;
    }
}

void X11Backend::finishMenu(PopupMenu::Outcome outcome) {
    if (outcome == PopupMenu::Outcome::Open) return;
    Window& owner = menu_->owner();
    const UINT command = outcome == PopupMenu::Outcome::Chosen ? menu_->chosenCommand() : 0;
    menu_.reset();
    if (outcome == PopupMenu::Outcome::Chosen) PostMessageA(&owner, WM_SYSCOMMAND, command, 0);
}

}  // namespace platform::x11
