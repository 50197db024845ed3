// Pictures of a window taken for scripted runs: KORVEX_SNAPSHOT, written once as the run ends,
// and the files a key script asks for on the way.
#pragma once

#include "windowdata.h"

// Saves the window's visible page to `fileName` as a bitmap file.
bool writeSnapshot(const char* fileName, WindowData& data);

// Writes the picture KORVEX_SNAPSHOT names, when it is set, the first time it is called in the
// process; later calls do nothing.
void writeEndSnapshot(WindowData& data);
