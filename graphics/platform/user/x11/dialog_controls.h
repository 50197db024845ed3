// The controls of the built-in dialogs' window: lines of text, push buttons, a one-line text
// field and a list with a current item. Each draws itself and says what a press or a key means;
// the dialog window (dialog_window.h) owns them, gives them the focus and runs the events.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "x11.h"

namespace platform::x11 {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

// What the user asked the dialog for: Enter and the default button mean Ok, Escape and the close
// box mean Cancel.
enum class Command { Ok, Cancel };

// A key press as the controls read it.
struct KeyInput {
    KeySym keysym = NoSymbol;
    std::string typed;  // the text it types, as UTF-8; empty for keys that type nothing
    bool control = false;
};

// Draws into the dialog window in its font.
class Painter {
public:
    Painter(Display* display, Drawable target, GC gc, XFontStruct* font)
        : display_(display), target_(target), gc_(gc), font_(font) {}

    const XFontStruct& font() const { return *font_; }
    int textWidth(const std::string& text) const;
    // The baseline that centres a line of text in the box.
    int baseline(const Rect& box) const {
        return box.y + (box.height + font_->ascent - font_->descent) / 2;
    }

    void fill(const Rect& box, unsigned long colour) const;
    void text(int x, int baseline, const std::string& text, unsigned long colour) const;
    void ring(const Rect& box, unsigned long colour) const;
    void bevel(const Rect& box, bool raised) const;

private:
    Display* display_;
    Drawable target_;
    GC gc_;
    XFontStruct* font_;
};

class Control {
public:
    virtual ~Control() = default;

    // `active`: the keys act on it: it has the focus, or it is the button Enter presses.
    virtual void draw(const Painter& painter, bool active) = 0;
    virtual bool takesFocus() const { return false; }
    virtual bool hit(int /*x*/, int /*y*/) const { return false; }
    // The left button went down on it at (x, y), or came up anywhere after such a press.
    virtual std::optional<Command> press(const Painter& /*painter*/, int /*x*/, int /*y*/,
                                         Time /*time*/) {
        return {};
    }
    virtual std::optional<Command> release(int /*x*/, int /*y*/) { return {}; }
    // A key that reached it while it has the focus.
    virtual std::optional<Command> key(const KeyInput& /*key*/) { return {}; }
};

// A control that takes the focus, and the pointer within its rectangle.
class AreaControl : public Control {
public:
    bool takesFocus() const override { return true; }
    bool hit(int x, int y) const override { return area_.contains(x, y); }

protected:
    explicit AreaControl(const Rect& area) : area_(area) {}
    Rect area_;
};

// One line of text, its top edge at (x, top).
class Label final : public Control {
public:
    Label(int x, int top, std::string text, unsigned long colour = kText)
        : x_(x), top_(top), text_(std::move(text)), colour_(colour) {}
    void set(std::string text, unsigned long colour = kText) {
        text_ = std::move(text);
        colour_ = colour;
    }
    void draw(const Painter& painter, bool active) override;

private:
    int x_, top_;
    std::string text_;
    unsigned long colour_;
};

// A push button; while active it has the dark outline of the button Enter presses.
class Button final : public AreaControl {
public:
    Button(const Rect& area, std::string label, Command command, bool isDefault)
        : AreaControl(area), label_(std::move(label)), command_(command), isDefault_(isDefault) {}
    Command command() const { return command_; }
    bool isDefault() const { return isDefault_; }

    void draw(const Painter& painter, bool active) override;
    std::optional<Command> press(const Painter& painter, int x, int y, Time time) override;
    std::optional<Command> release(int x, int y) override;
    std::optional<Command> key(const KeyInput& key) override;

private:
    std::string label_;
    Command command_;
    bool isDefault_;
    bool held_ = false;  // pressed with the pointer and not yet released
};

// A line of UTF-8 text with a caret that moves a character at a time, scrolled to keep the caret
// in view. The core font shows characters past Latin-1 as '?'.
class TextField final : public AreaControl {
public:
    TextField(const Rect& area, std::string text)
        : AreaControl(area), text_(std::move(text)), caret_(text_.size()) {}
    const std::string& text() const { return text_; }
    // Called after each change to the text (not to the caret).
    std::function<void()> onEdit;

    void draw(const Painter& painter, bool active) override;
    std::optional<Command> press(const Painter& painter, int x, int y, Time time) override;
    std::optional<Command> key(const KeyInput& key) override;

private:
    void edited();
    std::size_t previous(std::size_t i) const;
    std::size_t next(std::size_t i) const;
    // The text one glyph a character, and where each character starts in the text, with the
    // text's length last.
    void glyphs(std::string* shown, std::vector<std::size_t>* starts) const;

    std::string text_;
    std::size_t caret_;       // a byte offset at the start of a character
    std::size_t scroll_ = 0;  // the first character shown
};

// The items one a row, the current one highlighted; a list longer than its rows scrolls with the
// current item. Up and Down or a click move it; a double click means Ok.
class ListBox final : public AreaControl {
public:
    ListBox(const Rect& area, int rowHeight, const std::vector<std::string>& items, int current);
    int current() const { return current_; }

    void draw(const Painter& painter, bool active) override;
    std::optional<Command> press(const Painter& painter, int x, int y, Time time) override;
    std::optional<Command> key(const KeyInput& key) override;

private:
    void move(int to);

    int rowHeight_;
    int rows_;
    const std::vector<std::string>& items_;
    int current_ = 0;
    int first_ = 0;  // the item in the top row
    Time lastClick_ = 0;
    int lastClicked_ = -1;
};

}  // namespace platform::x11
