// Windows without a display: their screen is memory; tests put input into them by hand
// (injected_input.h).
#pragma once

#include "../user.h"
#include "../window_system.h"

namespace platform::headless {

// This system's table: a 1920 by 1080 screen, no message box window and no dialogs (a dialog
// fails unless a test scripted its answer).
extern const WindowSystem windowSystem;

// The picture on the window's screen: client-sized, 0x00RRGGBB, rows top-down.
const std::uint32_t* screenPixels(HWND window, int* width, int* height);

}  // namespace platform::headless
