// The browser runs no dialog programs: the dialogs are the page's own (the window system's).
#include "../file_dialog.h"

namespace platform::dialogs {

Answer askDialogProgram(const Request&) {
    return {};
}

ProgramRun runDialogProgram(const std::vector<std::string>&) {
    return {};
}

}  // namespace platform::dialogs
