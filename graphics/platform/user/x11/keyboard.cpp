// X key events to virtual keys and typed characters, through the table the window systems share
// (keys.h): the keysym XLookupString finds, its text for the control characters, and for a key
// whose keysym names no virtual key (a shifted sign), the key's other symbols.
#include <X11/keysym.h>

#include "../keys.h"
#include "x11.h"

namespace platform::x11 {
// The shared table names keys by keysym numbers of its own: they must be X's.
static_assert(keys::kBackSpace == XK_BackSpace && keys::kClear == XK_Clear &&
              keys::kPause == XK_Pause && keys::kScrollLock == XK_Scroll_Lock &&
              keys::kEscape == XK_Escape && keys::kHome == XK_Home && keys::kLeft == XK_Left &&
              keys::kDown == XK_Down && keys::kEnd == XK_End && keys::kInsert == XK_Insert &&
              keys::kMenu == XK_Menu && keys::kNumLock == XK_Num_Lock &&
              keys::kKeypadSpace == XK_KP_Space && keys::kKeypadEnter == XK_KP_Enter &&
              keys::kKeypadHome == XK_KP_Home && keys::kKeypadDelete == XK_KP_Delete &&
              keys::kKeypadBegin == XK_KP_Begin && keys::kKeypadMultiply == XK_KP_Multiply &&
              keys::kKeypadDivide == XK_KP_Divide && keys::kKeypad0 == XK_KP_0 &&
              keys::kKeypad9 == XK_KP_9 && keys::kKeypadEqual == XK_KP_Equal &&
              keys::kF1 == XK_F1 && keys::kF10 == XK_F10 && keys::kF24 == XK_F24 &&
              keys::kShiftLeft == XK_Shift_L && keys::kControlRight == XK_Control_R &&
              keys::kCapsLock == XK_Caps_Lock && keys::kMetaLeft == XK_Meta_L &&
              keys::kAltRight == XK_Alt_R && keys::kDelete == XK_Delete &&
              keys::kLeftTab == XK_ISO_Left_Tab && keys::kLevel3Shift == XK_ISO_Level3_Shift &&
              keys::kTab == XK_Tab && keys::kReturn == XK_Return && keys::kUp == XK_Up &&
              keys::kRight == XK_Right && keys::kPrior == XK_Prior && keys::kNext == XK_Next &&
              keys::kKeypadLeft == XK_KP_Left && keys::kKeypadUp == XK_KP_Up &&
              keys::kKeypadRight == XK_KP_Right && keys::kKeypadDown == XK_KP_Down &&
              keys::kKeypadPrior == XK_KP_Prior && keys::kKeypadNext == XK_KP_Next &&
              keys::kKeypadEnd == XK_KP_End && keys::kKeypadInsert == XK_KP_Insert &&
              keys::kKeypadAdd == XK_KP_Add && keys::kKeypadSubtract == XK_KP_Subtract &&
              keys::kKeypadDecimal == XK_KP_Decimal && keys::kShiftRight == XK_Shift_R &&
              keys::kControlLeft == XK_Control_L && keys::kMetaRight == XK_Meta_R &&
              keys::kAltLeft == XK_Alt_L && keys::kUnicode == 0x1000000);

Key translateKey(XKeyEvent& event) {
    char text[8] = {};
    Key key;
    const int length = XLookupString(&event, text, sizeof text, &key.keysym, nullptr);
    key.virtualKey = keys::virtualKeyOf(key.keysym);
    // A shifted sign ('!' on the 1 key) or a layout whose digits need Shift names its key by
    // another of the key's symbols.
    for (int level = 0; key.virtualKey == 0 && level < 2; ++level) {
        key.virtualKey = keys::virtualKeyOf(XLookupKeysym(&event, level));
    }
    key.typed =
        keys::typesNothing(key.virtualKey) ? 0 : keys::typedCharacter(key.keysym, text, length);
    return key;
}

bool opensWindowMenu(const Key& key, unsigned int modifiers) {
    return key.keysym == XK_Menu || (key.keysym == XK_F10 && (modifiers & ShiftMask));
}

}  // namespace platform::x11
