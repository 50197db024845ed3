// The key text a window system without X's key lookup makes up (the web page's) against what
// XLookupString gives on a real X server, with and without Control, through the typed character
// the shared key table takes from it.
#include <gtest/gtest.h>  // before Xlib, whose None macro breaks it

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <memory>

#include "platform/user/keys.h"

namespace {

using platform::keys::Keysym;

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The key press that types `keysym`: its key, with Shift or Num Lock where the keysym needs them.
// False when the server's keyboard has no such key.
bool pressFor(Display* display, Keysym keysym, XKeyEvent* event) {
    const KeyCode key = XKeysymToKeycode(display, keysym);
    if (key == 0) return false;
    for (unsigned state : {0u, unsigned(ShiftMask), unsigned(Mod2Mask)}) {
        *event = XKeyEvent{};
        event->type = KeyPress;
        event->display = display;
        event->keycode = key;
        event->state = state;
        KeySym found = NoSymbol;
        char text[8];
        XLookupString(event, text, sizeof text, &found, nullptr);
        if (found == keysym) return true;
    }
    return false;
}

TEST(KeyText, MadeUpTextTypesWhatXLookupStringTypes) {
    const std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display) << "no X display";
    const Keysym keysyms[] = {
        XK_a,         XK_A,           XK_z,          XK_1,          XK_2,        XK_3,
        XK_5,         XK_7,           XK_8,          XK_exclam,     XK_slash,    XK_space,
        XK_at,        XK_bracketleft, XK_asciitilde, XK_semicolon,  XK_minus,    XK_Return,
        XK_BackSpace, XK_Tab,         XK_Escape,     XK_Delete,     XK_KP_Enter, XK_KP_Multiply,
        XK_KP_Add,    XK_KP_Subtract, XK_KP_Divide,  XK_KP_Decimal, XK_KP_0,     XK_KP_9,
        XK_Left,      XK_Home,        XK_F1,         XK_KP_Left,    XK_Shift_L,  XK_KP_2,
        XK_KP_8,
    };
    for (const Keysym keysym : keysyms) {
        XKeyEvent event;
        ASSERT_TRUE(pressFor(display.get(), keysym, &event)) << "no key types keysym " << keysym;
        for (const bool control : {false, true}) {
            if (control) event.state |= ControlMask;
            char text[8] = {};
            KeySym found = NoSymbol;
            const int length = XLookupString(&event, text, sizeof text, &found, nullptr);
            const char madeUp = platform::keys::lookedUpText(keysym, control);
            EXPECT_EQ(platform::keys::typedCharacter(keysym, &madeUp, madeUp ? 1 : 0),
                      platform::keys::typedCharacter(keysym, text, length))
                << "keysym " << std::hex << keysym << (control ? " with Control" : "");
        }
    }
}

}  // namespace
