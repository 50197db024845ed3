// Key events to virtual keys and typed characters. The virtual key names the physical key the way
// key-down messages do (letters and digits by their upper-case character, whatever the shift
// state); the typed character is the Latin-1 byte the key produces, control characters included,
// and is 0 for keys that only have a virtual key, so that they are not reported twice.
#include <X11/keysym.h>

#include "x11.h"

namespace platform::x11 {
namespace {

struct KeyName {
    KeySym keysym;
    UINT virtualKey;
};

// The keypad's keys without Num Lock act as the keys they are labelled with.
constexpr KeyName kNamedKeys[] = {
    {XK_Left, VK_LEFT},
    {XK_KP_Left, VK_LEFT},
    {XK_Right, VK_RIGHT},
    {XK_KP_Right, VK_RIGHT},
    {XK_Up, VK_UP},
    {XK_KP_Up, VK_UP},
    {XK_Down, VK_DOWN},
    {XK_KP_Down, VK_DOWN},
    {XK_Home, VK_HOME},
    {XK_KP_Home, VK_HOME},
    {XK_End, VK_END},
    {XK_KP_End, VK_END},
    {XK_Prior, VK_PRIOR},
    {XK_KP_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_KP_Next, VK_NEXT},
    {XK_Insert, VK_INSERT},
    {XK_KP_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_KP_Delete, VK_DELETE},
    {XK_KP_Begin, VK_CLEAR},
    {XK_Clear, VK_CLEAR},
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_space, VK_SPACE},
    {XK_KP_Space, VK_SPACE},
    {XK_BackSpace, VK_BACK},
    {XK_Escape, VK_ESCAPE},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
    {XK_semicolon, VK_OEM_1},
    {XK_colon, VK_OEM_1},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},
    {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},
};

UINT virtualKeyOf(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return UINT('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return UINT('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9) return UINT('0' + (keysym - XK_0));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return UINT(VK_NUMPAD0 + (keysym - XK_KP_0));
    if (keysym >= XK_F1 && keysym <= XK_F24) return UINT(VK_F1 + (keysym - XK_F1));
    for (const KeyName& name : kNamedKeys) {
        if (name.keysym == keysym) return name.virtualKey;
    }
    return 0;
}

// Keys reported by their virtual key alone: the navigation and function keys.
bool typesNothing(UINT virtualKey) {
    return virtualKey == VK_CLEAR || (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) ||
           virtualKey == VK_INSERT || virtualKey == VK_DELETE ||
           (virtualKey >= VK_F1 && virtualKey <= VK_F24);
}

BYTE typedCharacter(KeySym keysym, const char* text, int length) {
    // Latin-1 letters and signs are their own keysyms (or the matching Unicode keysyms); taking
    // them from there does not depend on the locale XLookupString converts for.
    constexpr KeySym kUnicode = 0x1000000;
    if (keysym >= 0xA0 && keysym <= 0xFF) return BYTE(keysym);
    if (keysym >= kUnicode + 0xA0 && keysym <= kUnicode + 0xFF) return BYTE(keysym - kUnicode);
    if (keysym == XK_ISO_Left_Tab) return '\t';
    // ASCII and the control characters of Enter, Tab, Ctrl+letter and the like; other scripts'
    // keysyms have no Latin-1 character to type.
    const bool asciiOrFunction = keysym < 0x80 || (keysym >= 0xFF00 && keysym <= 0xFFFF);
    if (asciiOrFunction && length > 0) return BYTE(text[0]);
    return 0;
}

}  // namespace

Key translateKey(XKeyEvent& event) {
    char text[8] = {};
    Key key;
    const int length = XLookupString(&event, text, sizeof text, &key.keysym, nullptr);
    key.virtualKey = virtualKeyOf(key.keysym);
    // A shifted sign ('!' on the 1 key) or a layout whose digits need Shift names its key by
    // another of the key's symbols.
    for (int level = 0; key.virtualKey == 0 && level < 2; ++level) {
        key.virtualKey = virtualKeyOf(XLookupKeysym(&event, level));
    }
    key.typed = typesNothing(key.virtualKey) ? 0 : typedCharacter(key.keysym, text, length);
    return key;
}

bool opensWindowMenu(const Key& key, unsigned int modifiers) {
    return key.keysym == XK_Menu || (key.keysym == XK_F10 && (modifiers & ShiftMask));
}

}  // namespace platform::x11
