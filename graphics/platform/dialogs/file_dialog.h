// What the dialogs share between the record-handling calls and the desktop's dialog programs.
// The request and answer records live in the window layer, whose window systems may offer
// built-in dialogs of their own. Internal to the layer.
#pragma once

#include <string>
#include <vector>

#include "../user/dialog_request.h"
#include "dialogs.h"

namespace platform::dialogs {

// Asks through zenity, then kdialog: Unavailable when neither can be started or shown.
Answer askDialogProgram(const Request& request);

// Runs a dialog program with this argument vector (no shell), its standard input and error on
// /dev/null: its exit status (-1 when it did not start or did not exit) and standard output.
struct ProgramRun {
    int status = -1;
    std::string output;
};
ProgramRun runDialogProgram(const std::vector<std::string>& arguments);

// One item of a list through zenity's radio list, opened on `selected`: Unavailable when zenity
// cannot be started or shown.
Answer askChoiceProgram(const std::string& title, const std::string& prompt,
                        const std::vector<std::string>& items, const std::string& selected);

// Sets what CommDlgExtendedError answers on the calling thread.
void setExtendedError(DWORD code);

}  // namespace platform::dialogs
