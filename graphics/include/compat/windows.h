// <windows.h> for programs written for Windows: the Windows calls the library offers (graphics.h's
// Sleep, GetTickCount, GetKeyState, GetAsyncKeyState, GetSystemMetrics, MessageBox and the VK_,
// SM_ and MB_ names), the Windows type names, and sound (PlaySound with its SND_ flags, and Beep).
// Nothing else of Windows is here: a program that needs more does not build, rather than build
// and misbehave.
#ifndef KORVEX_WINDOWS_H
#define KORVEX_WINDOWS_H

#include "graphics.h"
#include "mmsystem.h"
#include "wintypes.h"

#endif  // KORVEX_WINDOWS_H
