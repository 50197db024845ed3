// What the desktop's and the browser's printing share: the capabilities a printer device context
// reports, and the Print dialog's scripted answer and failure.
#pragma once

#include <memory>
#include <new>
#include <utility>

#include "../gdi/objects.h"
#include "../kernel/kernel.h"
#include "print.h"

namespace platform::printing {

// A memory device context that draws through a new Printer made from `args`, with the printer's
// scratch bitmap selected; null with the last error set when there is no memory for it.
template <typename Printer, typename... Args>
HDC makePrinterDC(Args&&... args) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return nullptr;
    try {
        auto printer = std::make_unique<Printer>(std::forward<Args>(args)...);
        SelectObject(dc, printer->scratch());
        dc->device = std::move(printer);
    } catch (const std::bad_alloc&) {
        DeleteDC(dc);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return dc;
}

// GetDeviceCaps of a printer whose pages are `width` × `height` dots at the given resolution.
int printerCaps(int index, int width, int height, int dpiX, int dpiY);

// The answer scriptAnswer() left for the next Print dialog, taken once.
std::optional<ScriptedChoice> takeScriptedAnswer();

// Ends the Print dialog with FALSE, CommDlgExtendedError then saying `error`.
BOOL failDialog(DWORD error);

}  // namespace platform::printing
