// A scripted run (KORVEX_KEYS): the script's events played into the current window on the
// script's own clock, and the end of the run once the script is used up (KORVEX_END_AFTER).
#pragma once

#include "windowdata.h"

// Whether a script drives the input: KORVEX_KEYS set, even empty.
bool inputIsScripted();

// Starts the script's clock and the thread that plays its timed events; called as a window
// opens, and again by every look (only the first call counts).
void startScriptedInput();

// What a look at the keyboard found in the script.
struct KeyboardLook {
    bool typed;              // the next key was typed: it comes through the window thread
    platform::DWORD waitMs;  // when to look again at the latest (INFINITE: only on a key)
};

// How many of the script's events the window has handled so far (0 in a run with no script): a
// look takes it before it looks at what the window recorded, and passes it on below.
long scriptedEventsHandled();

// A look at the keyboard that found no key queued (getch, kbhit, GetAsyncKeyState,
// GetKeyState): types the script's next key when it is due, or, with the script used up, its
// events handled before the look began (`handled`) and KORVEX_END_AFTER passed since its last
// event, ends the run.
KeyboardLook lookAtScriptedKeyboard(WindowData& data, long handled);

// The message the script posts to the window after each of its events; the window thread calls
// scriptedEventHandled() for it, and the run does not end while the script waits for one, so
// that the program sees the script's last event before the end.
constexpr platform::UINT kScriptedEventHandled = platform::WM_APP;
void scriptedEventHandled();

// A look at the mouse (ismouseclick and getmouseclick finding nothing, mousex, mousey): ends the
// run as a look at the keyboard does; types nothing.
void lookAtScriptedMouse(WindowData& data, long handled);
