// Recording a window as it was shown: KORVEX_RECORD=file.gif records the first window the process
// opens into an animated GIF, each frame lasting as long as it was on the screen, at most
// KORVEX_RECORD_FPS frames a second.
#pragma once

#include "window.h"

namespace platform {

// A new window: the process's first is recorded when KORVEX_RECORD names a file. A file that
// cannot be made gets a line on standard error, and the window goes unrecorded.
void recordNewWindow(Window& window);
// A present put `rect` of `source` (the window's screen when null) on the window's screen.
void recordPresent(Window& window, const RECT& rect, const Bitmap* source);
// The window goes: its recording ends there and the file is put in place. With `paint` (on the
// window's thread, while it can still paint) the window is repainted first, so that the last
// frame is the picture it shows then; the end of the process does the same from any thread.
void endRecording(Window& window, bool paint);

}  // namespace platform
