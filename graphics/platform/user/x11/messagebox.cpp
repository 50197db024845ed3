// The modal message box: a window of its own on a connection of its own, so it works from any
// thread, whether or not that thread owns windows, and leaves every other connection alone. It
// shows the caption as its title, the text line by line and an OK button, and returns once the
// button is clicked, Enter, Escape or the space bar is pressed, or the box is closed.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "x11.h"

namespace platform {
namespace {

using x11::XWindow;

constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kMinimumWidth = 240;
constexpr long kBoxEvents =
    ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // A text that ends its last line has no empty line after it.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

class MessageBox {
public:
    MessageBox(Display* display, const x11::VisualChoice& visual, XFontStruct* font,
               const std::string& text, const std::string& caption);
    ~MessageBox();
    void run();

private:
    void draw();
    bool onButton(int x, int y) const {
        return x >= buttonX_ && y >= buttonY_ && x < buttonX_ + kButtonWidth &&
               y < buttonY_ + kButtonHeight;
    }

    Display* display_;
    XFontStruct* font_;
    std::vector<std::string> lines_;
    int lineHeight_;
    int width_ = 0, height_ = 0;
    int buttonX_ = 0, buttonY_ = 0;
    XWindow id_ = 0;
    GC gc_ = nullptr;
    Atom deleteWindow_;
    bool pressed_ = false;  // the button is held down over it
};

MessageBox::MessageBox(Display* display, const x11::VisualChoice& visual, XFontStruct* font,
                       const std::string& text, const std::string& caption)
    : display_(display),
      font_(font),
      lines_(splitLines(text)),
      lineHeight_(font->ascent + font->descent + 2),
      deleteWindow_(XInternAtom(display, "WM_DELETE_WINDOW", False)) {
    int textWidth = 0;
    for (const std::string& line : lines_) {
        textWidth = std::max(textWidth, XTextWidth(font, line.data(), int(line.size())));
    }
    const int textHeight = int(lines_.size()) * lineHeight_;
    // X coordinates are 16-bit; a longer text is cut off rather than refused.
    width_ = std::min(32767, std::max(kMinimumWidth, textWidth + 2 * kMargin));
    height_ = std::min(32767, textHeight + kButtonHeight + 3 * kMargin);
    buttonX_ = (width_ - kButtonWidth) / 2;
    buttonY_ = height_ - kMargin - kButtonHeight;

    id_ = x11::createDialog(display, visual, width_, height_, caption, kBoxEvents, deleteWindow_,
                            font, &gc_);
}

MessageBox::~MessageBox() {
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, id_);
    XFlush(display_);
}

void MessageBox::run() {
    XMapRaised(display_, id_);
    for (;;) {
        XEvent event = x11::nextDialogEvent(display_, id_, [this] { draw(); });
        switch (event.type) {
            case KeyPress:
                switch (XLookupKeysym(&event.xkey, 0)) {
                    case XK_Return:
                    case XK_KP_Enter:
                    case XK_Escape:
                    case XK_space:
                        return;
                    default:
                        break;
                }
                break;
            case ButtonPress:
                if (event.xbutton.button == Button1 && onButton(event.xbutton.x, event.xbutton.y)) {
                    pressed_ = true;
                    draw();
                }
                break;
            case ButtonRelease:
                if (event.xbutton.button == Button1 && pressed_) {
                    if (onButton(event.xbutton.x, event.xbutton.y)) return;
                    pressed_ = false;
                    draw();
                }
                break;
            case ClientMessage:
                if (Atom(event.xclient.data.l[0]) == deleteWindow_) return;
                break;
            default:
                break;
        }
    }
}

void MessageBox::draw() {
    XSetForeground(display_, gc_, x11::kFace);
    XFillRectangle(display_, id_, gc_, 0, 0, unsigned(width_), unsigned(height_));
    XSetForeground(display_, gc_, x11::kText);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string& line = lines_[i];
        XDrawString(display_, id_, gc_, kMargin, kMargin + int(i) * lineHeight_ + font_->ascent,
                    line.data(), int(line.size()));
    }
    // The default button's dark outline, then its edge, pushed in while held.
    x11::drawRing(display_, id_, gc_, buttonX_, buttonY_, kButtonWidth, kButtonHeight, x11::kText,
                  x11::kText);
    x11::drawBevel(display_, id_, gc_, buttonX_ + 1, buttonY_ + 1, kButtonWidth - 2,
                   kButtonHeight - 2, !pressed_);
    const char label[] = "OK";
    const int labelWidth = XTextWidth(font_, label, 2);
    const int shift = pressed_ ? 1 : 0;
    XSetForeground(display_, gc_, x11::kText);
    XDrawString(display_, id_, gc_, buttonX_ + (kButtonWidth - labelWidth) / 2 + shift,
                buttonY_ + (kButtonHeight + font_->ascent - font_->descent) / 2 + shift, label, 2);
    XFlush(display_);
}

}  // namespace

bool showX11MessageBox(const char* text, const char* caption) {
    // The box often tells of the display's own failure; it has been written to standard error
    // already, so there is no second wait for a display.
    Display* display = x11::openDisplay(false);
    if (!display) return false;
    x11::VisualChoice visual;
    XFontStruct* font = nullptr;
    const bool usable =
        x11::chooseVisual(display, &visual) && (font = XLoadQueryFont(display, "fixed")) != nullptr;
    if (usable) {
        MessageBox box(display, visual, font, text ? text : "", caption ? caption : "");
        box.run();
        XFreeFont(display, font);
    }
    XCloseDisplay(display);
    return usable;
}

}  // namespace platform
