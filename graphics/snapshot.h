// Pictures of a window taken for scripted runs: KORVEX_SNAPSHOT, written once as the run ends,
// and the files a key script asks for on the way.
#pragma once

#include "windowdata.h"

// Saves the window's visible page, the whole window in window pixels, to `fileName`: a PNG file
// when the name ends in ".png" (in any case), else a bitmap file. Callable from any thread while
// the program draws: it waits for the drawing lock as drawing calls do and leaves the program's
// graphresult, current window, pages and viewport as they were. When the file cannot be written
// whole it writes one line to standard error, leaves no part of a picture behind and returns
// false.
bool writeSnapshot(const char* fileName, WindowData& data);

// Writes the picture KORVEX_SNAPSHOT names, when it is set, of the window given, the first time
// it is called in the process; later calls do nothing (one made while the first is writing waits
// for it, so a process does not end under a picture half written). Called at each end of a run:
// the script used up, the close box that ends the program, closegraph of the last open window
// and the program's exit.
void writeEndSnapshot(WindowData& data);

// closegraph's part: the end picture of a window about to close when no other window is open.
void writeEndSnapshotIfLastWindow(WindowData& closing);

// initwindow's part: once in the process, has the end picture written when the program returns
// from main or calls exit, of the current window then (the newest open one when none is current).
void writeEndSnapshotAtExit();
