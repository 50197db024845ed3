// The built-in list dialog, for desktops without zenity: a prompt, the items one a line with the
// current one highlighted, and a hint line. Up and Down (or a click) move the choice, Enter or a
// double click takes it, Escape or the close box cancels. Like the message box it is a window of
// its own on a connection of its own, modal for the calling thread.
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../dialog_request.h"
#include "x11.h"

namespace platform {
namespace {

using dialogs::Answer;
using dialogs::Outcome;
using x11::XWindow;

constexpr int kMargin = 12;
constexpr int kMinimumWidth = 300;
constexpr int kMaximumItems = 40;  // longer lists scroll with the choice
constexpr unsigned kDoubleClickMs = 400;
constexpr char kHint[] = "Enter: print    Esc: cancel";
constexpr long kEvents =
    ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;

class ChoiceDialog {
public:
    ChoiceDialog(Display* display, const x11::VisualChoice& visual, XFontStruct* font,
                 const std::string& title, const std::vector<std::string>& items,
                 const std::string& selected);
    ~ChoiceDialog();
    Answer run();

private:
    void draw();
    int itemAt(int y) const;
    void move(int to);

    Display* display_;
    XFontStruct* font_;
    const std::vector<std::string>& items_;
    int current_ = 0;
    int first_ = 0;  // the first item shown
    int shown_;
    int lineHeight_;
    int listTop_;
    int width_ = 0, height_ = 0;
    XWindow id_ = 0;
    GC gc_ = nullptr;
    Atom deleteWindow_;
    Time lastClick_ = 0;
    int lastClicked_ = -1;
};

ChoiceDialog::ChoiceDialog(Display* display, const x11::VisualChoice& visual, XFontStruct* font,
                           const std::string& title, const std::vector<std::string>& items,
                           const std::string& selected)
    : display_(display),
      font_(font),
      items_(items),
      shown_(std::min<int>(int(items.size()), kMaximumItems)),
      lineHeight_(font->ascent + font->descent + 4),
      listTop_(kMargin + lineHeight_ + kMargin / 2),
      deleteWindow_(XInternAtom(display, "WM_DELETE_WINDOW", False)) {
    const auto found = std::find(items.begin(), items.end(), selected);
    current_ = found == items.end() ? 0 : int(found - items.begin());
    int textWidth = XTextWidth(font, kHint, int(sizeof kHint - 1));
    for (const std::string& item : items)
        textWidth = std::max(textWidth, XTextWidth(font, item.data(), int(item.size())));
    width_ = std::min(1200, std::max(kMinimumWidth, textWidth + 4 * kMargin));
    height_ = listTop_ + shown_ * lineHeight_ + kMargin / 2 + lineHeight_ + kMargin;
    move(current_);
    id_ = x11::createDialog(display, visual, width_, height_, title, kEvents, deleteWindow_, font,
                            &gc_);
}

ChoiceDialog::~ChoiceDialog() {
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, id_);
    XFlush(display_);
}

void ChoiceDialog::move(int to) {
    current_ = std::clamp(to, 0, int(items_.size()) - 1);
    if (current_ < first_) first_ = current_;
    if (current_ >= first_ + shown_) first_ = current_ - shown_ + 1;
}

int ChoiceDialog::itemAt(int y) const {
    if (y < listTop_) return -1;
    const int line = (y - listTop_) / lineHeight_;
    return line < shown_ ? first_ + line : -1;
}

Answer ChoiceDialog::run() {
    XMapRaised(display_, id_);
    for (;;) {
        XEvent event = x11::nextDialogEvent(display_, id_, [this] { draw(); });
        switch (event.type) {
            case KeyPress:
                switch (XLookupKeysym(&event.xkey, 0)) {
                    case XK_Up:
                    case XK_KP_Up:
                        move(current_ - 1);
                        draw();
                        break;
                    case XK_Down:
                    case XK_KP_Down:
                        move(current_ + 1);
                        draw();
                        break;
                    case XK_Return:
                    case XK_KP_Enter:
                        return {Outcome::Chosen, items_[std::size_t(current_)]};
                    case XK_Escape:
                        return {Outcome::Cancelled, {}};
                    default:
                        break;
                }
                break;
            case ButtonPress: {
                if (event.xbutton.button != Button1) break;
                const int item = itemAt(event.xbutton.y);
                if (item < 0) break;
                const bool twice =
                    item == lastClicked_ && event.xbutton.time - lastClick_ <= kDoubleClickMs;
                lastClicked_ = item;
                lastClick_ = event.xbutton.time;
                move(item);
                draw();
                if (twice) return {Outcome::Chosen, items_[std::size_t(current_)]};
                break;
            }
            case ClientMessage:
                if (Atom(event.xclient.data.l[0]) == deleteWindow_) return {Outcome::Cancelled, {}};
                break;
            default:
                break;
        }
    }
}

void ChoiceDialog::draw() {
    XSetForeground(display_, gc_, x11::kFace);
    XFillRectangle(display_, id_, gc_, 0, 0, unsigned(width_), unsigned(height_));
    XSetForeground(display_, gc_, x11::kText);
    const char prompt[] = "Print on:";
    XDrawString(display_, id_, gc_, kMargin, kMargin + font_->ascent, prompt,
                int(sizeof prompt - 1));
    const int listWidth = width_ - 2 * kMargin;
    XSetForeground(display_, gc_, x11::kLight);
    XFillRectangle(display_, id_, gc_, kMargin, listTop_, unsigned(listWidth),
                   unsigned(shown_ * lineHeight_));
    x11::drawBevel(display_, id_, gc_, kMargin - 2, listTop_ - 2, listWidth + 4,
                   shown_ * lineHeight_ + 4, false);
    for (int line = 0; line < shown_; ++line) {
        const int index = first_ + line;
        const int top = listTop_ + line * lineHeight_;
        const bool lit = index == current_;
        if (lit) {
            XSetForeground(display_, gc_, x11::kSelection);
            XFillRectangle(display_, id_, gc_, kMargin, top, unsigned(listWidth),
                           unsigned(lineHeight_));
        }
        XSetForeground(display_, gc_, lit ? x11::kLight : x11::kText);
        const std::string& item = items_[std::size_t(index)];
        XDrawString(display_, id_, gc_, kMargin + 4, top + 2 + font_->ascent, item.data(),
                    int(item.size()));
    }
    XSetForeground(display_, gc_, x11::kText);
    XDrawString(display_, id_, gc_, kMargin, height_ - kMargin - font_->descent, kHint,
                int(sizeof kHint - 1));
    XFlush(display_);
}

}  // namespace

Answer dialogs::askBuiltInChoice(const std::string& title, const std::vector<std::string>& items,
                                 const std::string& selected) {
    if (items.empty()) return {Outcome::Cancelled, {}};
    Display* display = x11::openDisplay();
    if (!display) return {};
    x11::VisualChoice visual;
    XFontStruct* font = nullptr;
    Answer answer;
    if (x11::chooseVisual(display, &visual) &&
        (font = XLoadQueryFont(display, "fixed")) != nullptr) {
        answer = ChoiceDialog(display, visual, font, title, items, selected).run();
        XFreeFont(display, font);
    }
    XCloseDisplay(display);
    return answer;
}

}  // namespace platform
