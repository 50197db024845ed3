// The window the built-in dialogs share: modal, on a connection of its own, so that a dialog
// works from any thread, whether or not that thread owns windows, and leaves every other
// connection alone. It holds the controls the dialog lays out, draws them, moves the keyboard
// focus among them with Tab and Shift+Tab, and runs the events until the dialog has its answer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialog_controls.h"

namespace platform::x11 {

class DialogWindow {
public:
    // Opens the connection (`retryDisplay` as for openDisplay), chooses the visual and loads the
    // font.
    explicit DialogWindow(bool retryDisplay = true);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // False without a display, a visual we accept or the font; nothing below may be used then.
    bool usable() const { return font_ != nullptr; }
    const XFontStruct& font() const { return *font_; }
    int textWidth(const std::string& text) const;
    // The height of a row of a list or a form: the font's line and a little room.
    int lineHeight() const { return font_->ascent + font_->descent + 4; }

    // The controls, in the order Tab takes the focus through them; the first that can have the
    // focus starts with it. They live as long as the window.
    Label& addLabel(int x, int top, std::string text, unsigned long colour = kText);
    Button& addButton(const Rect& area, std::string label, Command command, bool isDefault);
    TextField& addField(const Rect& area, std::string text);
    ListBox& addList(const Rect& area, const std::vector<std::string>& items, int current);

    // Shows the window centred on the screen and handles its events until `answered` returns
    // true for a command: a button's; Enter's, which is the focused button's, else the default
    // button's, else Ok; or Cancel, for Escape and the close box. The window is gone on return.
    void run(const std::string& title, int width, int height,
             const std::function<bool(Command)>& answered);

private:
    template <class C>
    C& add(std::unique_ptr<C> control);
    std::optional<Command> handle(XEvent& event, Atom deleteWindow);
    std::optional<Command> key(XKeyEvent& event);
    void moveFocus(int step);
    Button* enterButton() const;
    Painter painter() const { return Painter(display_, id_, gc_, font_); }
    void draw();

    Display* display_ = nullptr;
    VisualChoice visual_;
    XFontStruct* font_ = nullptr;
    std::vector<std::unique_ptr<Control>> controls_;
    Control* focus_ = nullptr;
    Control* held_ = nullptr;  // the control the left button went down on, until it comes up
    Button* defaultButton_ = nullptr;
    // While running:
    XWindow id_ = 0;
    GC gc_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace platform::x11
