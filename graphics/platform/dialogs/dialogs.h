// The Save and Open dialogs. A dialog asks for one file name and writes it, as a full path, into
// the caller's buffer of nMaxFile bytes; a name that does not fit is refused with
// FNERR_BUFFERTOOSMALL rather than cut, and nothing is written past nMaxFile. The desktop's own
// dialog program (zenity, else kdialog) shows the dialog when one is installed, started with an
// argument vector and never through a shell; otherwise a small built-in dialog on the X display
// asks for a typed path. In the browser the page asks: the browser's prompt box for a name to
// save under, its file chooser for a file to open. The calling thread waits until the dialog
// closes. On the headless window system no dialog can show: the call fails unless a scripted
// answer waits.
#pragma once

#include <optional>
#include <string>

#include "../types.h"

namespace platform {

struct OPENFILENAMEA {
    DWORD lStructSize;  // sizeof(OPENFILENAMEA), or 76 as older callers give it
    HWND hwndOwner;
    HINSTANCE hInstance;
    // Pairs of a description and its patterns ("*.BMP;*.GIF"), each ended by a NUL; the list
    // ends with an empty string.
    const char* lpstrFilter;
    char* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    char* lpstrFile;  // in: a name to start with (may be empty); out: the chosen path
    DWORD nMaxFile;
    char* lpstrFileTitle;  // out, when given: the chosen name without its folder
    DWORD nMaxFileTitle;
    const char* lpstrInitialDir;  // where the dialog starts and relative names are taken from
    const char* lpstrTitle;       // null: "Save As" or "Open"
    DWORD Flags;
    WORD nFileOffset;         // out: where the name starts in lpstrFile
    WORD nFileExtension;      // out: where its extension starts, or its terminating NUL
    const char* lpstrDefExt;  // added, after a dot, to a chosen name without extension
    LPARAM lCustData;
    void* lpfnHook;
    const char* lpTemplateName;
};

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;  // ask before a save replaces a file
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;     // the folder must exist
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;     // the file must exist
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;  // the file (or its folder) must be writable

// 0 when the user cancels or the dialog fails; CommDlgExtendedError then tells which.
BOOL GetSaveFileNameA(OPENFILENAMEA* dialog);
BOOL GetOpenFileNameA(OPENFILENAMEA* dialog);

// The calling thread's last dialog failure; 0 after a success or a cancel.
DWORD CommDlgExtendedError();
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;  // no dialog could be shown
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
// The chosen path and its NUL need more than nMaxFile bytes; the first two bytes of the buffer
// then hold the size needed (at most 0xFFFF), when nMaxFile allows.
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Hands a file the program has just saved to the user. In the browser, whose in-page file system
// goes when the page does, the file is offered as a download named as the program named it; on
// the desktop the file is on the user's disk already and nothing happens.
void handOverSavedFile(const char* path);

namespace dialogs {
// The next Save or Open dialog of the process, on any thread, shows nothing and takes this
// answer instead: a name as if the user had chosen it (checked against the dialog's flags like
// any other), or nullopt for Cancel. Tests use it.
void scriptAnswer(std::optional<std::string> answer);
}  // namespace dialogs

}  // namespace platform
