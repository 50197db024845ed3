// The key table the window systems share: keysyms to virtual keys and typed Latin-1 characters,
// and the text X's key lookup gives, for a window system that has no such lookup.
#include "keys.h"

namespace platform::keys {
namespace {

struct KeyName {
    Keysym keysym;
    UINT virtualKey;
};

// The keypad's keys without Num Lock act as the keys they are labelled with.
constexpr KeyName kNamedKeys[] = {
    {kLeft, VK_LEFT},
    {kKeypadLeft, VK_LEFT},
    {kRight, VK_RIGHT},
    {kKeypadRight, VK_RIGHT},
    {kUp, VK_UP},
    {kKeypadUp, VK_UP},
    {kDown, VK_DOWN},
    {kKeypadDown, VK_DOWN},
    {kHome, VK_HOME},
    {kKeypadHome, VK_HOME},
    {kEnd, VK_END},
    {kKeypadEnd, VK_END},
    {kPrior, VK_PRIOR},
    {kKeypadPrior, VK_PRIOR},
    {kNext, VK_NEXT},
    {kKeypadNext, VK_NEXT},
    {kInsert, VK_INSERT},
    {kKeypadInsert, VK_INSERT},
    {kDelete, VK_DELETE},
    {kKeypadDelete, VK_DELETE},
    {kKeypadBegin, VK_CLEAR},
    {kClear, VK_CLEAR},
    {kReturn, VK_RETURN},
    {kKeypadEnter, VK_RETURN},
    {kTab, VK_TAB},
    {kLeftTab, VK_TAB},
    {' ', VK_SPACE},
    {kKeypadSpace, VK_SPACE},
    {kBackSpace, VK_BACK},
    {kEscape, VK_ESCAPE},
    {kKeypadMultiply, VK_MULTIPLY},
    {kKeypadAdd, VK_ADD},
    {kKeypadSubtract, VK_SUBTRACT},
    {kKeypadDecimal, VK_DECIMAL},
    {kKeypadDivide, VK_DIVIDE},
    {';', VK_OEM_1},
    {':', VK_OEM_1},
    {kShiftLeft, VK_SHIFT},
    {kShiftRight, VK_SHIFT},
    {kControlLeft, VK_CONTROL},
    {kControlRight, VK_CONTROL},
    {kAltLeft, VK_MENU},
    {kAltRight, VK_MENU},
    {kMetaLeft, VK_MENU},
    {kMetaRight, VK_MENU},
    {kLevel3Shift, VK_MENU},
    {kPause, VK_PAUSE},
    {kCapsLock, VK_CAPITAL},
    {kNumLock, VK_NUMLOCK},
    {kScrollLock, VK_SCROLL},
};

}  // namespace

UINT virtualKeyOf(Keysym keysym) {
    if (keysym >= 'a' && keysym <= 'z') return UINT('A' + (keysym - 'a'));
    if (keysym >= 'A' && keysym <= 'Z') return UINT('A' + (keysym - 'A'));
    if (keysym >= '0' && keysym <= '9') return UINT('0' + (keysym - '0'));
    if (keysym >= kKeypad0 && keysym <= kKeypad9) return UINT(VK_NUMPAD0 + (keysym - kKeypad0));
    if (keysym >= kF1 && keysym <= kF24) return UINT(VK_F1 + (keysym - kF1));
    for (const KeyName& name : kNamedKeys) {
        if (name.keysym == keysym) return name.virtualKey;
    }
    return 0;
}

bool typesNothing(UINT virtualKey) {
    return virtualKey == VK_CLEAR || (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) ||
           virtualKey == VK_INSERT || virtualKey == VK_DELETE ||
           (virtualKey >= VK_F1 && virtualKey <= VK_F24);
}

BYTE typedCharacter(Keysym keysym, const char* text, int length) {
    // Latin-1 letters and signs are their own keysyms (or the matching Unicode keysyms); taking
    // them from there does not depend on the locale the text was looked up for.
    if (keysym >= 0xA0 && keysym <= 0xFF) return BYTE(keysym);
    if (keysym >= kUnicode + 0xA0 && keysym <= kUnicode + 0xFF) return BYTE(keysym - kUnicode);
    if (keysym == kLeftTab) return '\t';
    // ASCII and the control characters of Enter, Tab, Ctrl+letter and the like; other scripts'
    // keysyms have no Latin-1 character to type.
    const bool asciiOrFunction = keysym < 0x80 || (keysym >= 0xFF00 && keysym <= 0xFFFF);
    if (asciiOrFunction && length > 0) return BYTE(text[0]);
    return 0;
}

char lookedUpText(Keysym keysym, bool control) {
    int c;
    if (keysym < 0x80) {
        c = int(keysym);
    } else if ((keysym >= kBackSpace && keysym <= kClear) || keysym == kReturn ||
               keysym == kEscape || keysym == kKeypadSpace || keysym == kKeypadEnter ||
               (keysym >= kKeypadMultiply && keysym <= kKeypad9) || keysym == kKeypadEqual ||
               keysym == kDelete) {
        c = int(keysym & 0x7F);
    } else {
        return 0;
    }
    // The keypad's operator keys take Control for actions of their own in X's usual keymap: its
    // '/' stays itself.
    if (!control || keysym == kKeypadDivide) return char(c);
    if ((c >= '@' && c < 0x7F) || c == ' ') return char(c & 0x1F);
    if (c == '2') return 0;
    if (c >= '3' && c <= '7') return char(c - '3' + 0x1B);
    if (c == '8') return 0x7F;
    if (c == '/') return 0x1F;
    return char(c);
}

}  // namespace platform::keys
