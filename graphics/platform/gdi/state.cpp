// A device context's drawing state: text and background colours, background mode, mix mode,
// current position and clip region. Each setter returns the previous value, or the failure value
// of its kind (CLR_INVALID, 0, FALSE) for a null context or a value the layer does not draw.
#include "../kernel/kernel.h"
#include "objects.h"

namespace platform {

COLORREF SetTextColor(HDC dc, COLORREF color) {
    if (!dc) return CLR_INVALID;
    const COLORREF previous = dc->textColor;
    dc->textColor = color & 0x00FFFFFFu;
    return previous;
}

COLORREF GetTextColor(HDC dc) {
    return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    if (!dc) return CLR_INVALID;
    const COLORREF previous = dc->bkColor;
    dc->bkColor = color & 0x00FFFFFFu;
    return previous;
}

COLORREF GetBkColor(HDC dc) {
    return dc ? dc->bkColor : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

int GetBkMode(HDC dc) {
    return dc ? dc->bkMode : 0;
}

int SetROP2(HDC dc, int mix) {
    if (!dc || (mix != R2_COPYPEN && mix != R2_XORPEN)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int previous = dc->rop2;
    dc->rop2 = mix;
    return previous;
}

int GetROP2(HDC dc) {
    return dc ? dc->rop2 : 0;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    if (!dc) return FALSE;
    if (previous) *previous = dc->position;
    dc->position = {x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* position) {
    if (!dc || !position) return FALSE;
    *position = dc->position;
    return TRUE;
}

int SelectClipRgn(HDC dc, HRGN region) {
    if (!dc) return RGN_ERROR;
    if (!region) {
        dc->hasClip = false;
        return SIMPLEREGION;
    }
    dc->hasClip = true;
    dc->clip = region->rect;
    const RECT& r = region->rect;
    return r.right <= r.left || r.bottom <= r.top ? NULLREGION : SIMPLEREGION;
}

int GetClipRgn(HDC dc, HRGN region) {
    if (!dc || !region) return -1;
    if (!dc->hasClip) return 0;
    region->rect = dc->clip;
    return 1;
}

}  // namespace platform
