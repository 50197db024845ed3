// What the desktop's and the browser's printing share: the capabilities a printer device context
// reports, and the Print dialog's scripted answer and failure.
#pragma once

#include "print.h"

namespace platform::printing {

// GetDeviceCaps of a printer whose pages are `width` × `height` dots at the given resolution.
int printerCaps(int index, int width, int height, int dpiX, int dpiY);

// The answer scriptAnswer() left for the next Print dialog, taken once.
std::optional<ScriptedChoice> takeScriptedAnswer();

// Ends the Print dialog with FALSE, CommDlgExtendedError then saying `error`.
BOOL failDialog(DWORD error);

}  // namespace platform::printing
