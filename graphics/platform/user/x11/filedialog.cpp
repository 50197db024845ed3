// The built-in file dialog, for desktops without a dialog program: the folder names are taken
// from, one line to type a name or path in, a line for the filters or for what is wrong with
// the name, and OK and Cancel. Enter chooses, Escape or the close box cancels. A name the check
// finds fault with keeps the dialog open and shows why; replacing an existing file, when the
// request asks for that, takes a second OK. Like the message box it is a window of its own on a
// connection of its own, modal for the calling thread. The name is kept as UTF-8; the core font
// shows characters past Latin-1 as '?'.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <optional>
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
constexpr int kWidth = 520;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kGap = 8;
constexpr int kTextInset = 6;  // from the field's outer edge to its text
constexpr unsigned long kFaultColour = 0x800000;
constexpr long kEvents =
    ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;

bool continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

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
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return utf8(keysym);
    if ((keysym & 0xFF000000) == 0x01000000) return utf8(keysym & 0x00FFFFFF);
    // Keypad digits and the like: what XLookupString made of them.
    if (length == 1 && static_cast<unsigned char>(looked[0]) >= 0x20 && looked[0] != 0x7F)
        return std::string(1, looked[0]);
    return {};
}

// A line of UTF-8 text and a caret that moves a character at a time.
class LineEdit {
public:
    explicit LineEdit(std::string text) : text_(std::move(text)), caret_(text_.size()) {}
    const std::string& text() const { return text_; }
    std::size_t caret() const { return caret_; }

    void insert(const std::string& bytes) {
        text_.insert(caret_, bytes);
        caret_ += bytes.size();
    }
    void backspace() {
        const std::size_t start = previous(caret_);
        text_.erase(start, caret_ - start);
        caret_ = start;
    }
    void erase() { text_.erase(caret_, next(caret_) - caret_); }
    void left() { caret_ = previous(caret_); }
    void right() { caret_ = next(caret_); }
    void home() { caret_ = 0; }
    void end() { caret_ = text_.size(); }
    void place(std::size_t byte) { caret_ = std::min(byte, text_.size()); }

    // The text one glyph a character (Latin-1 as itself, beyond it '?'), and where each
    // character starts in the text, with the text's length last.
    void glyphs(std::string* shown, std::vector<std::size_t>* starts) const {
        shown->clear();
        starts->clear();
        for (std::size_t i = 0; i < text_.size(); i = next(i)) {
            starts->push_back(i);
            const auto lead = static_cast<unsigned char>(text_[i]);
            const std::size_t length = next(i) - i;
            if (lead < 0x80 || length == 1) {
                shown->push_back(char(lead));
            } else if (length == 2 && lead <= 0xC3) {
                shown->push_back(char((lead & 0x03) << 6 | (text_[i + 1] & 0x3F)));
            } else {
                shown->push_back('?');
            }
        }
        starts->push_back(text_.size());
    }

private:
    std::size_t previous(std::size_t i) const {
        if (i == 0) return 0;
        do --i;
        while (i > 0 && continuation(text_[i]));
        return i;
    }
    std::size_t next(std::size_t i) const {
        if (i >= text_.size()) return text_.size();
        do ++i;
        while (i < text_.size() && continuation(text_[i]));
        return i;
    }

    std::string text_;
    std::size_t caret_;
};

class FileDialog {
public:
    FileDialog(Display* display, const x11::VisualChoice& visual, XFontStruct* font,
               const dialogs::Request& request, const dialogs::Check& check);
    ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;
    Answer run();

private:
    enum class Button { Neither, Ok, Cancel };  // X11 owns the name None

    void draw();
    void drawButton(Button button, const char* label);
    void drawField();
    void key(XKeyEvent& event);
    void accept();
    void edited() { message_.clear(); }
    int textWidth(const std::string& text) const {
        return XTextWidth(font_, text.data(), int(text.size()));
    }
    int buttonX(Button button) const {
        return button == Button::Ok ? kWidth - kMargin - 2 * kButtonWidth - kGap
                                    : kWidth - kMargin - kButtonWidth;
    }
    Button buttonAt(int x, int y) const;
    void placeCaret(int x);

    Display* display_;
    XFontStruct* font_;
    const dialogs::Request& request_;
    const dialogs::Check& check_;
    LineEdit edit_;
    std::string hint_;
    std::string message_;       // what is wrong, or the question before replacing a file
    bool fault_ = false;        // the message says what is wrong
    std::string confirmedFor_;  // the name the replace question was asked about
    std::size_t scroll_ = 0;    // the first character the field shows
    Button pressed_ = Button::Neither;
    std::optional<Answer> answer_;

    int line_;
    int fieldY_, fieldHeight_, messageY_, buttonY_, height_;
    XWindow id_ = 0;
    GC gc_ = nullptr;
    Atom deleteWindow_;
};

FileDialog::FileDialog(Display* display, const x11::VisualChoice& visual, XFontStruct* font,
                       const dialogs::Request& request, const dialogs::Check& check)
    : display_(display),
      font_(font),
      request_(request),
      check_(check),
      edit_(request.initialName),
      line_(font->ascent + font->descent + 4),
      deleteWindow_(XInternAtom(display, "WM_DELETE_WINDOW", False)) {
    for (const dialogs::Filter& filter : request.filters)
        hint_ += (hint_.empty() ? "" : ", ") + filter.description;
    fieldY_ = kMargin + 2 * line_;
    fieldHeight_ = line_ + 6;
    messageY_ = fieldY_ + fieldHeight_ + kGap;
    buttonY_ = messageY_ + line_ + kGap;
    height_ = buttonY_ + kButtonHeight + kMargin;

    id_ = x11::createDialog(display, visual, kWidth, height_, request.title, kEvents, deleteWindow_,
                            font, &gc_);
}

FileDialog::~FileDialog() {
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, id_);
    XFlush(display_);
}

Answer FileDialog::run() {
    XMapRaised(display_, id_);
    while (!answer_) {
        XEvent event = x11::nextDialogEvent(display_, id_, [this] { draw(); });
        switch (event.type) {
            case KeyPress:
                key(event.xkey);
                break;
            case ButtonPress:
                if (event.xbutton.button != Button1) break;
                pressed_ = buttonAt(event.xbutton.x, event.xbutton.y);
                if (pressed_ == Button::Neither && event.xbutton.y >= fieldY_ &&
                    event.xbutton.y < fieldY_ + fieldHeight_)
                    placeCaret(event.xbutton.x);
                draw();
                break;
            case ButtonRelease:
                if (event.xbutton.button != Button1 || pressed_ == Button::Neither) break;
                if (buttonAt(event.xbutton.x, event.xbutton.y) == pressed_) {
                    if (pressed_ == Button::Ok)
                        accept();
                    else
                        answer_ = Answer{Outcome::Cancelled, {}};
                }
                pressed_ = Button::Neither;
                if (!answer_) draw();
                break;
            case ClientMessage:
                if (Atom(event.xclient.data.l[0]) == deleteWindow_)
                    answer_ = Answer{Outcome::Cancelled, {}};
                break;
            default:
                break;
        }
    }
    return *answer_;
}

void FileDialog::key(XKeyEvent& event) {
    char looked[8];
    KeySym keysym = NoSymbol;
    const int length = XLookupString(&event, looked, sizeof looked, &keysym, nullptr);
    switch (keysym) {
        case XK_Return:
        case XK_KP_Enter:
            accept();
            break;
        case XK_Escape:
            answer_ = Answer{Outcome::Cancelled, {}};
            return;
        case XK_BackSpace:
            edit_.backspace();
            edited();
            break;
        case XK_Delete:
        case XK_KP_Delete:
            edit_.erase();
            edited();
            break;
        case XK_Left:
        case XK_KP_Left:
            edit_.left();
            break;
        case XK_Right:
        case XK_KP_Right:
            edit_.right();
            break;
        case XK_Home:
        case XK_KP_Home:
            edit_.home();
            break;
        case XK_End:
        case XK_KP_End:
            edit_.end();
            break;
        default: {
            if (event.state & ControlMask) return;
            const std::string typed = typedText(keysym, looked, length);
            if (typed.empty()) return;
            edit_.insert(typed);
            edited();
            break;
        }
    }
    if (!answer_) draw();
}

void FileDialog::accept() {
    const std::string name = edit_.text();
    const dialogs::Verdict verdict = check_(name);
    if (!verdict.fault.empty()) {
        message_ = verdict.fault;
        fault_ = true;
    } else if (request_.confirmOverwrite && verdict.exists && confirmedFor_ != name) {
        message_ = "That file exists. Choose OK again to replace it.";
        fault_ = false;
        confirmedFor_ = name;
    } else {
        answer_ = Answer{Outcome::Chosen, name};
    }
}

FileDialog::Button FileDialog::buttonAt(int x, int y) const {
    if (y < buttonY_ || y >= buttonY_ + kButtonHeight) return Button::Neither;
    for (Button button : {Button::Ok, Button::Cancel}) {
        if (x >= buttonX(button) && x < buttonX(button) + kButtonWidth) return button;
    }
    return Button::Neither;
}

void FileDialog::placeCaret(int x) {
    std::string shown;
    std::vector<std::size_t> starts;
    edit_.glyphs(&shown, &starts);
    const int left = kMargin + kTextInset;
    std::size_t best = scroll_;
    for (std::size_t k = scroll_; k < starts.size(); ++k) {
        const int at = left + textWidth(shown.substr(scroll_, k - scroll_));
        if (at > x + 3) break;
        best = k;
    }
    edit_.place(starts[best]);
}

void FileDialog::drawField() {
    const int left = kMargin, width = kWidth - 2 * kMargin;
    XSetForeground(display_, gc_, x11::kLight);
    XFillRectangle(display_, id_, gc_, left, fieldY_, unsigned(width), unsigned(fieldHeight_));
    x11::drawBevel(display_, id_, gc_, left, fieldY_, width, fieldHeight_, false);

    std::string shown;
    std::vector<std::size_t> starts;
    edit_.glyphs(&shown, &starts);
    const std::size_t caret =
        std::size_t(std::find(starts.begin(), starts.end(), edit_.caret()) - starts.begin());
    const int room = width - 2 * kTextInset;
    scroll_ = std::min(scroll_, caret);
    while (scroll_ < caret && textWidth(shown.substr(scroll_, caret - scroll_)) > room) ++scroll_;
    std::string visible = shown.substr(std::min(scroll_, shown.size()));
    while (!visible.empty() && textWidth(visible) > room) visible.pop_back();

    const int baseline = fieldY_ + (fieldHeight_ + font_->ascent - font_->descent) / 2;
    XSetForeground(display_, gc_, x11::kText);
    XDrawString(display_, id_, gc_, left + kTextInset, baseline, visible.data(),
                int(visible.size()));
    const int caretX = left + kTextInset + textWidth(shown.substr(scroll_, caret - scroll_));
    XFillRectangle(display_, id_, gc_, caretX, fieldY_ + 3, 1, unsigned(fieldHeight_ - 6));
}

void FileDialog::drawButton(Button button, const char* label) {
    const int x = buttonX(button);
    const bool down = pressed_ == button;
    x11::drawBevel(display_, id_, gc_, x, buttonY_, kButtonWidth, kButtonHeight, !down);
    const std::string text = label;
    const int shift = down ? 1 : 0;
    XSetForeground(display_, gc_, x11::kText);
    XDrawString(display_, id_, gc_, x + (kButtonWidth - textWidth(text)) / 2 + shift,
                buttonY_ + (kButtonHeight + font_->ascent - font_->descent) / 2 + shift,
                text.data(), int(text.size()));
}

void FileDialog::draw() {
    XSetForeground(display_, gc_, x11::kFace);
    XFillRectangle(display_, id_, gc_, 0, 0, unsigned(kWidth), unsigned(height_));
    // A long folder name shows its end, where the folders nearest the file are.
    std::string folder = request_.folder;
    const int room = kWidth - 2 * kMargin - textWidth("Folder: ");
    while (folder.size() > 3 && textWidth(folder) > room) folder = "..." + folder.substr(4);
    const std::string lines[] = {"Folder: " + folder, "File name:"};
    XSetForeground(display_, gc_, x11::kText);
    for (int k = 0; k < 2; ++k) {
        XDrawString(display_, id_, gc_, kMargin, kMargin + k * line_ + font_->ascent,
                    lines[k].data(), int(lines[k].size()));
    }
    drawField();
    const std::string& note = message_.empty() ? hint_ : message_;
    XSetForeground(display_, gc_, !message_.empty() && fault_ ? kFaultColour : x11::kText);
    XDrawString(display_, id_, gc_, kMargin, messageY_ + font_->ascent, note.data(),
                int(note.size()));
    drawButton(Button::Ok, "OK");
    drawButton(Button::Cancel, "Cancel");
    XFlush(display_);
}

}  // namespace

Answer dialogs::askBuiltInDialog(const Request& request, const Check& check) {
    Display* display = x11::openDisplay();
    if (!display) return {};
    x11::VisualChoice visual;
    XFontStruct* font = nullptr;
    Answer answer;
    if (x11::chooseVisual(display, &visual) &&
        (font = XLoadQueryFont(display, "fixed")) != nullptr) {
        answer = FileDialog(display, visual, font, request, check).run();
        XFreeFont(display, font);
    }
    XCloseDisplay(display);
    return answer;
}

}  // namespace platform
