// The drawing lock that every drawing call holds while it draws into the active page, and the
// repaint of what a call touched: automatic after each call, or by refreshbgi and refreshallbgi
// when the program turns it off with setrefreshingbgi.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "windowdata.h"

using namespace platform;

// When the lock is not had within kDrawLockWaitMs (the window thread is stuck, for example in
// a modal dialog that the user left open), the call gives up: it draws nothing, requests no
// repaint and records grError for graphresult. Waiting longer could hang the program; drawing
// anyway could touch a page the window thread is using. A window being destroyed has no pages
// left: the call draws nothing.
HDC BGI__LockActivePage(WindowData& data) {
    if (WaitForSingleObject(data.drawMutex, kDrawLockWaitMs) != WAIT_OBJECT_0) {
        data.errorCode = grError;
        return nullptr;
    }
    const int page = data.drawPage;
    HDC dc = data.pageDC[page];
    if (!dc) {
        ReleaseMutex(data.drawMutex);
        return nullptr;
    }
    if (data.pensBehind & (1u << page)) CatchUpPen(data, dc, page);
    // The screen may still be taking its picture straight from this page (the window thread
    // puts a page on the screen after letting go of the lock); drawing waits for that to end.
    if (!WaitForPresent(dc, kDrawLockWaitMs)) {
        ReleaseMutex(data.drawMutex);
        data.errorCode = grError;
        return nullptr;
    }
    return dc;
}

HDC BGI__GetKorvexDC(HWND hwnd) {
    WindowData* data = BGI__GetWindowDataPtr(hwnd);
    return data ? BGI__LockActivePage(*data) : nullptr;
}

void BGI__ReleaseKorvexDC(HWND hwnd) {
    if (WindowData* data = hwnd ? BGI__GetWindowDataPtr(hwnd) : BGI__PinnedWindowData())
        ReleaseMutex(data->drawMutex);
}

// A wide pen paints up to half its width beyond the coordinates a figure was given, so the
// repaint reaches that far too; otherwise the screen would show a thick line thin until the
// next repaint.
static void widenForPen(const WindowData& data, RECT* rect) {
    const long long reach = std::clamp(data.lineSettings.thickness / 2, 0, 1 << 24);
    auto clampInt = [](long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    rect->left = clampInt(rect->left - reach);
    rect->top = clampInt(rect->top - reach);
    rect->right = clampInt(rect->right + reach);
    rect->bottom = clampInt(rect->bottom + reach);
}

// Asks for the repaint under the drawing lock, which the window thread takes to clear the
// window as it destroys it. `rect` is in logical coordinates and converted in place.
static void repaintUnderLock(const ActivePage& page, RECT* rect, bool always) {
    WindowData& data = *page.data;
    if (rect) LPtoDP(page.dc, reinterpret_cast<POINT*>(rect), 2);
    if (data.visiblePage == data.drawPage && (always || data.autoRefresh || !rect))
        InvalidateRectOnce(data.window, rect, data.repaintMemo);
}

void ActivePage::repaint(RECT* rect) const {
    if (rect) widenForPen(*data, rect);
    repaintUnderLock(*this, rect, false);
}

void RefreshWindow(RECT* rect) {
    const ActivePage page;
    if (page) page.repaint(rect);
}

void refreshbgi(int x1, int y1, int x2, int y2) {
    RECT rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    const ActivePage page;
    if (page) repaintUnderLock(page, &rect, true);
}

void refreshallbgi() {
    RefreshWindow(nullptr);
}

void setrefreshingbgi(bool value) {
    BGI__GetWindowDataPtr()->autoRefresh = value;
}

bool getrefreshingbgi() {
    return BGI__GetWindowDataPtr()->autoRefresh;
}
