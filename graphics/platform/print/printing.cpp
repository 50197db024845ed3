/*
 * Holds what desktop and browser printing share: the capabilities a printer context reports and
 * the Print dialog's scripted answer. scriptAnswer leaves one answer that takeScriptedAnswer hands
 * to the next dialog, once.
 */
#include "printing.h"

#include <utility>

#include "../dialogs/file_dialog.h"
#include "../dialogs/one_shot.h"

namespace platform::printing {
namespace {

// Never destroyed, as the file dialog's.
dialogs::OneShot<ScriptedChoice>& script() {
    static auto* instance = new dialogs::OneShot<ScriptedChoice>;
    return *instance;
}

}  // namespace

// The whole sheet is printable, so HORZRES and PHYSICALWIDTH give the same value; unlisted indices
// give 0.
int printerCaps(int index, int width, int height, int dpiX, int dpiY) {
    switch (index) {
        case HORZRES:
        case PHYSICALWIDTH:
            return width;
        case VERTRES:
        case PHYSICALHEIGHT:
            return height;
        case BITSPIXEL:
            return 24;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case RASTERCAPS:
            return RC_BITBLT | RC_STRETCHBLT;
        case LOGPIXELSX:
            return dpiX;
        case LOGPIXELSY:
            return dpiY;
        default:
            return 0;
    }
}

void scriptAnswer(ScriptedChoice choice) {
    script().put(std::move(choice));
}

std::optional<ScriptedChoice> takeScriptedAnswer() {
    return script().take();
}

BOOL failDialog(DWORD error) {
    dialogs::setExtendedError(error);
    return FALSE;
}

}  // namespace platform::printing
