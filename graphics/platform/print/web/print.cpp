// Printing in the browser. (Being completed: until then there is no destination, so the Print
// dialog fails and no job starts.)
#include "../print.h"

#include "../../kernel/kernel.h"

namespace platform {

BOOL PrintDlgA(PRINTDLGA*) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

int StartDocA(HDC, const DOCINFOA*) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
}

int StartPage(HDC) {
    return SP_ERROR;
}

int EndPage(HDC) {
    return SP_ERROR;
}

int EndDoc(HDC) {
    return SP_ERROR;
}

int AbortDoc(HDC) {
    return SP_ERROR;
}

void printing::scriptAnswer(ScriptedChoice) {}

}  // namespace platform
