// Printing: the Print dialog, printer device contexts and print jobs.
//
// Destinations are the CUPS server's queues (through libcups, which finds the server as every
// CUPS client does: CUPS_SERVER, client.conf, then the local socket) and a built-in "PDF file"
// destination that writes the document to a file chosen in a Save dialog, so printing works on
// a machine without printers. A printer device context draws one PDF page per StartPage/EndPage
// with cairo, in device units of 1/dpi inch (600 dpi unless the destination says otherwise);
// EndDoc hands the document to CUPS under the document's name, or writes the file as a
// replacement file (CreateReplacementFileA), so a failed print never destroys an existing file.
//
// In the browser the one destination is the browser's own print dialog: pages are drawn as A4
// bitmaps and printed through the page (print/web/print.cpp).
//
// On a printer device context only TextOutA and StretchBlt draw; the other drawing calls draw
// into a one-pixel scratch bitmap of the context's own and leave the page blank.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../gdi/gdi.h"
#include "../memory/memory.h"

namespace platform {

// The Print dialog's record. The 32-bit platform packed it into 66 bytes, the size older
// callers give in lStructSize; both that and sizeof(PRINTDLGA) are taken.
#pragma pack(push, 1)
struct PRINTDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;   // a DEVMODEA block: the chosen destination's settings
    HGLOBAL hDevNames;  // a DEVNAMES block: the chosen destination
    HDC hDC;            // out, with PD_RETURNDC: a new printer device context
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    void* lpfnPrintHook;
    void* lpfnSetupHook;
    const char* lpPrintTemplateName;
    const char* lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
#pragma pack(pop)

constexpr DWORD kPackedPrintDialogSize = 66;

constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;

// The destination, as offsets from the block's start to three NUL-ended strings: the driver
// ("CUPS" or "PDF"), the destination's name and its output (the file of the "PDF file"
// destination; empty for a CUPS queue).
struct DEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;  // DN_DEFAULTPRN when this is the default destination
};
constexpr WORD DN_DEFAULTPRN = 0x0001;

// The settings kept for a destination: paper size in tenths of a millimetre, copies and
// resolution in dots per inch.
struct DEVMODEA {
    char dmDeviceName[32];
    WORD dmSize;
    DWORD dmFields;
    short dmPaperLength;
    short dmPaperWidth;
    short dmCopies;
    short dmPrintQuality;  // horizontal resolution
    short dmYResolution;
};
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_YRESOLUTION = 0x00002000;

// With PD_RETURNDEFAULT: shows nothing, fills hDevNames and hDevMode with the CUPS server's
// default destination and fails (PDERR_NODEFAULTPRN) when there is none; the record must hold
// neither block yet. Otherwise shows the Print dialog, opened on the destination and settings
// the record holds, and stores the choice in them. With PD_RETURNDC a new printer device
// context for the chosen destination comes back in hDC. 0 on cancel (CommDlgExtendedError then
// says 0) or failure.
BOOL PrintDlgA(PRINTDLGA* dialog);

constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
constexpr DWORD PDERR_RETDEFFAILURE = 0x1009;
constexpr DWORD PDERR_PRINTERNOTFOUND = 0x100B;

// A print job's description. lpszOutput names a file to print into instead of the device.
struct DOCINFOA {
    int cbSize;
    const char* lpszDocName;
    const char* lpszOutput;
    const char* lpszDatatype;
    DWORD fwType;
};

constexpr int SP_ERROR = -1;

// StartDocA begins a job and returns its positive id, or SP_ERROR when CUPS refuses it or the
// output cannot be created. EndDoc finishes the job (> 0) or reports that it failed (<= 0);
// AbortDoc throws it away. Deleting the context of an unfinished job aborts it.
int StartDocA(HDC dc, const DOCINFOA* document);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

namespace printing {

constexpr char kPdfFileDestination[] = "PDF file";

// What the Print dialog shows: the destinations in order (the CUPS queues, then "PDF file")
// and the one it opens on.
struct DialogView {
    std::vector<std::string> destinations;
    std::string selected;
};

// The next Print dialog of the process, on any thread, shows nothing and calls this instead:
// it returns the destination chosen, or nullopt for Cancel. Tests use it.
using ScriptedChoice = std::function<std::optional<std::string>(const DialogView&)>;
void scriptAnswer(ScriptedChoice choice);

}  // namespace printing

}  // namespace platform
