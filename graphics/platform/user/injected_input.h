// Input put into a window by hand, as the user would give it: posted to the window's queue like
// the window system's own input, so the window's thread handles it exactly as real input. The
// same for every window system.
#pragma once

#include "user.h"

namespace platform::input {

// A key-down: the virtual key and the Latin-1 character it types (0 for none); `repeat` marks
// the keyboard's repeat of a held key. The window's thread receives WM_KEYDOWN and, translated,
// WM_CHAR.
void keyDown(HWND window, UINT virtualKey, BYTE typed, bool repeat = false);
void keyUp(HWND window, UINT virtualKey);
// A mouse message at client coordinates x, y; `wParam` carries the wheel's turn.
void mouse(HWND window, UINT message, int x, int y, WPARAM wParam = 0);
// The user's close request (the close box).
void requestClose(HWND window);

}  // namespace platform::input
