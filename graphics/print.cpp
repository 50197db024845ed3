// printimage: a rectangle of a window's page printed a given number of inches wide, below a
// one-line title, on a printer the user confirms in the Print dialog.
//
// The chosen printer and its settings are remembered for the whole run in one Print dialog
// record, so every dialog opens on the printer chosen last. The dialog runs before the drawing
// lock is taken; the capture and the whole print job run under it, and it is released on every
// path before the temporary objects are deleted.
#include "platform/print/print.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "capture.h"
#include "platform/font/font.h"
#include "windowdata.h"

using namespace platform;

namespace {

// A device coordinate from inches times dots per inch, toward zero; values past int's range
// (absurd margins or widths) stop at its ends instead of being undefined.
int truncToDevice(double value) {
    if (std::isnan(value)) return 0;
    if (value >= double(INT_MAX)) return INT_MAX;
    if (value <= double(INT_MIN)) return INT_MIN;
    return int(value);
}

// Runs the Print dialog on the remembered record: a silent query for the default printer until
// one has been chosen, then the shown dialog. Without a CUPS server or a default printer the
// dialog opens on the "PDF file" destination. The printer device context it returns, or null
// when the user cancels or the dialog fails.
HDC choosePrinter() {
    static PRINTDLGA pd_Printer{};
    // Window threads print from their menus while the program may print too.
    static std::mutex recordLock;
    std::lock_guard guard(recordLock);
    if (!pd_Printer.hDevMode && !pd_Printer.hDevNames) {
        std::memset(&pd_Printer, 0, sizeof pd_Printer);
        pd_Printer.lStructSize = kPackedPrintDialogSize;
        pd_Printer.Flags = PD_RETURNDEFAULT;
        PrintDlgA(&pd_Printer);
        pd_Printer.Flags &= ~PD_RETURNDEFAULT;
    }
    pd_Printer.Flags |= PD_RETURNDC;
    if (!PrintDlgA(&pd_Printer)) return nullptr;
    // The job owns the context from here and deletes it when done. (The packed record's fields
    // are read and written whole, never bound to references.)
    const HDC printer = pd_Printer.hDC;
    pd_Printer.hDC = nullptr;
    return printer;
}

// Prints the title line and the picture on one page of `printer`; the drawing lock is held.
// True when the job went out whole.
bool printPage(HDC printer, const std::string& title, const PageCopy& copy, double width,
               double leftMargin, double topMargin) {
    const double dpiX = GetDeviceCaps(printer, LOGPIXELSX);
    const double dpiY = GetDeviceCaps(printer, LOGPIXELSY);
    const double sx = dpiX * width / copy.width();
    const double sy = dpiY * sx / dpiX;

    const DOCINFOA document{20, "Korvex", nullptr, nullptr, 0};
    if (StartDocA(printer, &document) == SP_ERROR) return false;
    bool drawn = StartPage(printer) > 0;
    if (!title.empty()) {
        drawn = drawn &&
                TextOutA(printer, truncToDevice(dpiX * leftMargin), truncToDevice(dpiY * topMargin),
                         title.c_str(), int(std::min<std::size_t>(title.size(), INT_MAX)));
        topMargin += 0.25;
    }
    if (GetDeviceCaps(printer, RASTERCAPS) & RC_BITBLT) {
        drawn =
            drawn &&
            StretchBlt(printer, truncToDevice(dpiX * leftMargin), truncToDevice(dpiY * topMargin),
                       truncToDevice(copy.width() * sx), truncToDevice(copy.height() * sy),
                       copy.dc(), 0, 0, copy.width(), copy.height(), SRCCOPY);
    }
    if (!drawn || EndPage(printer) <= 0) {
        AbortDoc(printer);
        return false;
    }
    return EndDoc(printer) > 0;
}

}  // namespace

int printimage(const char* title, double width, double leftMargin, double topMargin, int left,
               int top, int right, int bottom, bool active, HWND hwnd) {
    const HDC printer = choosePrinter();
    if (!printer) return 0;
    WindowData* data = BGI__GetWindowDataPtr(hwnd);
    // The lock is taken as every drawing call takes it; when it is not had in time, nothing is
    // printed and graphresult reports the failure.
    if (!data || !BGI__GetKorvexDC(hwnd)) {
        DeleteDC(printer);
        return 0;
    }
    const HDC page = data->pageDC[active ? data->drawPage : data->visiblePage];
    bool printed = false;
    {
        const PageCopy copy(page,
                            clampToWindow({left, top, right, bottom}, data->width, data->height));
        printed = copy && printPage(printer, title ? std::string(title) : data->title, copy, width,
                                    leftMargin, topMargin);
        BGI__ReleaseKorvexDC(hwnd);
    }
    DeleteDC(printer);
    return printed ? 1 : 0;
}
