// Windows, message queues, painting, menus and message boxes. A window belongs to the thread
// that creates it; that thread's GetMessageA delivers the window's input, its paint requests and
// the messages other threads send or post to it.
#pragma once

#include "../gdi/gdi.h"
#include "../types.h"

namespace platform {

using ATOM = WORD;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);

// x, y, width and height are the outer window's; the client area is what remains inside the
// frame (and caption, for WS_CAPTION windows).
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* parameter);
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL IsWindow(HWND window);
// How many times the window's picture has been put on its screen (one per painted WM_PAINT);
// what the benchmarks and tests count repaints by.
long presentCount(HWND window);
// The CPU time the thread that owns the window has used so far, in seconds; negative when the
// system cannot tell. What the benchmarks weigh a window thread's work by.
double ownerThreadCpuSeconds(HWND window);
BOOL GetClientRect(HWND window, RECT* rect);
std::intptr_t SetWindowLongPtrA(HWND window, int index, std::intptr_t value);
std::intptr_t GetWindowLongPtrA(HWND window, int index);

BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Synchronous: returns once the window's own thread has handled the message, or at once with 0
// when that thread is gone.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Any thread may invalidate; the owner thread receives one WM_PAINT for everything invalidated
// since its last paint, once its queue holds nothing else. Repaints are paced (kRefreshInterval
// in window.h), so a burst of invalidations costs one repaint per screen refresh at most.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// What a caller that asks for repaints of a window one at a time (under a lock of its own) knows
// of the repaint it asked for last: the area asked for since that repaint's paint, which has not
// begun while `paint` is the window's count of paints begun.
struct RepaintMemo {
    RECT area{0, 0, 0, 0};
    long paint = -1;
};
// InvalidateRect for such a caller. A rectangle inside the area it asked for, whose paint has not
// begun, is on its way to the screen already: the request ends there, without the lock of the
// window's update, which a drawing call of a few pixels would otherwise spend a good part of its
// time on. The observer sees every request.
BOOL InvalidateRectOnce(HWND window, const RECT* rect, RepaintMemo& memo);
// Invalidates the whole client area as a new frame (a page flip): its WM_PAINT is due at once,
// without the pacing, so that every frame an animation shows reaches the screen. The observer
// sees it as an InvalidateRect of the whole window.
BOOL InvalidateFrame(HWND window);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// A window's pages may be shown straight from their memory, after the drawing lock is let go.
// Before drawing into the bitmap selected into `dc`, a caller waits here until no screen is
// being updated from it; FALSE when that takes longer than `milliseconds`.
BOOL WaitForPresent(HDC dc, DWORD milliseconds);
// Between BeginPaint and EndPaint on the window's own thread: the paint shows `bitmap`, a page at
// least as large as the window, straight from its memory instead of the window's picture, and the
// bitmap is marked presenting (WaitForPresent) until EndPaint has put it on the screen. FALSE,
// with nothing marked, when the window system cannot show that bitmap itself. With null, lets go
// of the bitmap named before: EndPaint then shows the window's picture.
BOOL PaintFromBitmap(HWND window, HBITMAP bitmap);

// Tests watch the repaint requests: the observer sees every InvalidateRect call, on the caller's
// thread, with the rectangle as passed (null for the whole window).
using InvalidateObserver = void (*)(HWND window, const RECT* rect);
void observeInvalidations(InvalidateObserver observer);

int GetSystemMetrics(int index);

HMENU GetSystemMenu(HWND window, BOOL revert);
BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t id, const char* text);

constexpr const char* IDC_ARROW = "arrow";
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);

// Writes the text to standard error, then shows a modal box with an OK button when a display
// is reachable.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

}  // namespace platform
