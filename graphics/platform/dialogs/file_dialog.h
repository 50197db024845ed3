// What the dialogs share between the record-handling calls and the ways of showing a dialog: the
// request, the answer and the check a chosen name must pass, the desktop's dialog programs and
// the built-in dialogs. Internal to the layer; the built-in dialogs live in user/x11/, the only
// place that may include X11 headers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialogs.h"

namespace platform::dialogs {

struct Filter {
    std::string description;
    std::vector<std::string> patterns;  // "*.BMP", ...
};

struct Request {
    bool save = false;
    std::string title;
    std::vector<Filter> filters;
    std::string folder;       // absolute; where the dialog starts and relative names belong
    std::string initialName;  // the name the dialog starts with; may be empty
    bool confirmOverwrite = false;
};

enum class Outcome { Chosen, Cancelled, Unavailable };

struct Answer {
    Outcome outcome = Outcome::Unavailable;
    std::string name;  // as chosen or typed
};

// What a name would mean as the answer: why it cannot be one (empty when it can), and whether
// it names a file that already exists.
struct Verdict {
    std::string fault;
    bool exists = false;
};
using Check = std::function<Verdict(const std::string& name)>;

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
// The same through the built-in list dialog on the X display: arrow keys or a click move the
// choice, Enter or a double click takes it, Escape cancels. Unavailable without a display.
Answer askBuiltInChoice(const std::string& title, const std::vector<std::string>& items,
                        const std::string& selected);

// Sets what CommDlgExtendedError answers on the calling thread.
void setExtendedError(DWORD code);
// Asks through the built-in dialog on the X display, which stays open while `check` finds fault
// with the typed name (showing why) and asks before replacing a file when the request says so.
// Unavailable without a display.
Answer askBuiltInDialog(const Request& request, const Check& check);

}  // namespace platform::dialogs
