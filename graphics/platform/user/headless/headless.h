// Windows without a display: their screen is memory, and tests put input into them by hand.
#pragma once

#include "../user.h"
#include "../window_system.h"

namespace platform::headless {

// This system's table: a 1920 by 1080 screen, no message box window and no dialogs (a dialog
// fails unless a test scripted its answer), and input injected by the calls below.
extern const WindowSystem windowSystem;

// A key press as the window system would deliver it: the virtual key and the Latin-1 character
// it types (0 for none). The window's thread receives WM_KEYDOWN and, translated, WM_CHAR.
void pressKey(HWND window, UINT virtualKey, BYTE typed);
// A mouse message at client coordinates x, y.
void mouse(HWND window, UINT message, int x, int y);
// The user's close request (the close box).
void requestClose(HWND window);
// The picture on the window's screen: client-sized, 0x00RRGGBB, rows top-down.
const std::uint32_t* screenPixels(HWND window, int* width, int* height);

}  // namespace platform::headless
