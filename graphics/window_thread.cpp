// The window thread and the window procedure: each window is created, painted, fed keys and
// mouse input, and destroyed on a thread of its own.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/font/font_object.h"
#include "scripted_input.h"
#include "snapshot.h"
#include "windowdata.h"

using namespace platform;

namespace {

// The commands the library adds to each window's system menu.
constexpr WPARAM kMenuPrintNarrow = 1;  // "Print 2" wide..."
constexpr WPARAM kMenuPrintMedium = 2;  // "Print 4.5" wide..."
constexpr WPARAM kMenuPrintWide = 3;    // "Print 7" wide..."
constexpr WPARAM kMenuSaveImage = 4;    // "Save image as..."

// Second codes of the keys that getch delivers as 0 followed by a code (graphics.h's KEY_ names).
int extendedKeyCode(WPARAM virtualKey) {
    switch (virtualKey) {
        case VK_CLEAR:
            return KEY_CENTER;
        case VK_PRIOR:
            return KEY_PGUP;
        case VK_NEXT:
            return KEY_PGDN;
        case VK_END:
            return KEY_END;
        case VK_HOME:
            return KEY_HOME;
        case VK_LEFT:
            return KEY_LEFT;
        case VK_UP:
            return KEY_UP;
        case VK_RIGHT:
            return KEY_RIGHT;
        case VK_DOWN:
            return KEY_DOWN;
        case VK_INSERT:
            return KEY_INSERT;
        case VK_DELETE:
            return KEY_DELETE;
        default:
            if (virtualKey >= VK_F1 && virtualKey <= VK_F9) return KEY_F1 + int(virtualKey - VK_F1);
            return 0;
    }
}

void queueKeys(WindowData& data, std::initializer_list<char> codes) {
    {
        std::lock_guard guard(data.keyLock);
        data.keyQueue.insert(data.keyQueue.end(), codes);
    }
    SetEvent(data.keyEvent);
}

// Key state for GetKeyState and GetAsyncKeyState. A held key repeats its key-down message;
// only the press itself toggles the key.
void recordKeyDown(WindowData& data, WPARAM virtualKey) {
    if (virtualKey == 0 || virtualKey >= std::size(data.keyStates)) return;
    auto& state = data.keyStates[virtualKey];
    const std::uint8_t before = state.fetch_or(kKeyDown | kKeyPressedSince);
    if (!(before & kKeyDown)) state.fetch_xor(kKeyToggled);
}

void recordKeyUp(WindowData& data, WPARAM virtualKey) {
    if (virtualKey == 0 || virtualKey >= std::size(data.keyStates)) return;
    data.keyStates[virtualKey].fetch_and(std::uint8_t(~kKeyDown));
}

// The keyboard went to another window: the keys held now are released there, unseen here.
void releaseAllKeys(WindowData& data) {
    for (auto& state : data.keyStates) state.fetch_and(std::uint8_t(~kKeyDown));
}

void recordMouse(WindowData& data, UINT message, LPARAM lParam) {
    const int kind = int(message - WM_MOUSEFIRST);
    const MousePoint point{std::int16_t(LOWORD(lParam)), std::int16_t(HIWORD(lParam))};
    void (*handler)(int, int);
    {
        std::lock_guard guard(data.mouseLock);
        auto& queue = data.mouseQueues[kind];
        if (!data.mouseKeepAll[kind]) queue.clear();
        queue.push_back(point);
        data.mousePos = point;
        handler = data.mouseHandlers[kind];
    }
    if (handler) handler(point.x, point.y);
}

// Every frame flipped to before the paint began has been taken: a flip waiting for that goes on.
void noteFramesTaken(WindowData& data, long flipped) {
    if (data.framesTaken >= flipped) return;
    {
        std::lock_guard guard(data.frameLock);
        data.framesTaken = flipped;
    }
    data.frameTaken.notify_all();
}

// Puts the visible page on the screen. While it is not the active page no drawing call draws on
// it (pages.cpp makes a page visible only under the drawing lock), so the screen takes it straight
// from its memory without that lock. The page is marked presenting before the active page is read
// again: a drawing call that makes it the active page meanwhile then waits in WaitForPresent until
// the put is done, or this paint sees the change and falls back to the lock.
void paint(HWND window, WindowData& data) {
    PAINTSTRUCT ps;
    BeginPaint(window, &ps);
    const long flipped = data.framesFlipped;  // at least the frames whose requests it took
    const int visible = data.visiblePage;
    const auto pixels = static_cast<HBITMAP>(GetCurrentObject(data.pageDC[visible], OBJ_BITMAP));
    if (visible != data.drawPage && pixels && PaintFromBitmap(window, pixels)) {
        if (visible != data.drawPage) {
            noteFramesTaken(data, flipped);
            EndPaint(window, &ps);
            return;
        }
        PaintFromBitmap(window, nullptr);
    }
    WaitForSingleObject(data.drawMutex, INFINITE);
    const HDC page = data.pageDC[data.visiblePage.load()];
    POINT origin{ps.rcPaint.left, ps.rcPaint.top};
    DPtoLP(page, &origin, 1);
    BitBlt(ps.hdc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
           ps.rcPaint.bottom - ps.rcPaint.top, page, origin.x, origin.y, SRCCOPY);
    // The copy is made; putting it on the screen needs no page, so drawing goes on meanwhile.
    ReleaseMutex(data.drawMutex);
    noteFramesTaken(data, flipped);
    EndPaint(window, &ps);
}

// Releases the pages and lets go of the window, under the drawing lock, so that a program's
// thread finds either both or neither. When the lock cannot be had in time, the pages may be in
// use by a drawing call that never returned; they are then left allocated rather than freed
// under it.
void destroyPages(WindowData& data) {
    if (WaitForSingleObject(data.drawMutex, kDrawLockWaitMs) != WAIT_OBJECT_0) {
        std::fprintf(stderr,
                     "Korvex: drawing lock busy while closing a window; its pages are kept.\n");
        return;
    }
    data.window = nullptr;
    for (int page = 0; page < kPages; ++page) {
        HDC dc = data.pageDC[page];
        DeleteObject(SelectObject(dc, GetStockObject(WHITE_PEN)));
        DeleteObject(SelectObject(dc, GetStockObject(WHITE_BRUSH)));
        DeleteObject(SelectObject(dc, defaultFont()));  // freed once the last page lets go
        DeleteObject(SelectObject(dc, data.pageOldBitmap[page]));
        DeleteDC(dc);
        data.pageDC[page] = nullptr;
    }
    ReleaseMutex(data.drawMutex);
}

// "Save image as..." writes this window's visible page, asking for the file name. The print
// commands print it 2, 4.5 or 7 inches wide.
void runMenuCommand(HWND window, WPARAM command) {
    constexpr double kPrintWidths[] = {2.0, 4.5, 7.0};  // inches, for the three print commands
    if (command == kMenuSaveImage) {
        writeimagefile(nullptr, 0, 0, INT_MAX, INT_MAX, false, window);
    } else if (command >= kMenuPrintNarrow && command <= kMenuPrintWide) {
        printimage(nullptr, kPrintWidths[command - kMenuPrintNarrow], 0.75, 0.75, 0, 0, INT_MAX,
                   INT_MAX, false, window);
    }
}

// Frees the pages made before one could not be, which hold only their bitmaps.
void discardPages(WindowData& data) {
    for (int page = 0; page < kPages; ++page) {
        HDC dc = data.pageDC[page];
        if (!dc) continue;
        if (data.pageOldBitmap[page]) DeleteObject(SelectObject(dc, data.pageOldBitmap[page]));
        DeleteDC(dc);
        data.pageDC[page] = nullptr;
        data.pageOldBitmap[page] = nullptr;
    }
}

}  // namespace

// Appends a character code to the key queue and wakes getch.
static void cls_OnChar(HWND window, char ch, int repeat) {
    if (WindowData* data = BGI__GetWindowDataPtr(window)) queueKeys(*data, {ch});
    DefWindowProcA(window, WM_CHAR, WPARAM(static_cast<unsigned char>(ch)), LPARAM(repeat));
}

LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowData* data = BGI__GetWindowDataPtr(window);
    if (data && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
        recordMouse(*data, message, lParam);

    switch (message) {
        case WM_LBUTTONDBLCLK:
            return 1;
        case WM_PAINT:
            if (!data) break;
            paint(window, *data);
            return 0;
        case WM_NCHITTEST: {
            const LRESULT hit = DefWindowProcA(window, message, wParam, lParam);
            // A window without a title is dragged by its frame.
            if (data && hit != HTCLIENT && data->title.empty()) return HTCAPTION;
            return hit;
        }
        case WM_KEYDOWN:
            if (data) {
                recordKeyDown(*data, wParam);
                if (const int code = extendedKeyCode(wParam)) queueKeys(*data, {0, char(code)});
            }
            DefWindowProcA(window, message, wParam, lParam);
            return 0;
        case WM_KEYUP:
            if (data) recordKeyUp(*data, wParam);
            break;
        case WM_KILLFOCUS:
            if (data) releaseAllKeys(*data);
            break;
        case kScriptedEventHandled:
            scriptedEventHandled();
            return 0;
        case WM_CHAR:
            cls_OnChar(window, char(wParam & 0xFF), int(lParam & 0xFFFF));
            return 0;
        case WM_SYSCOMMAND:
            if (LOWORD(wParam) >= kMenuPrintNarrow && LOWORD(wParam) <= kMenuSaveImage) {
                if (data) runMenuCommand(window, LOWORD(wParam));
                return 0;
            }
            break;
        case WM_CLOSE:
            if (data && data->closeExits.load()) {
                writeEndSnapshot(*data);
                ExitProcess(0);
            }
            return 1;
        case WM_DESTROY:
            if (!data) break;
            destroyPages(*data);
            // Messages posted before the quit message are still delivered: a menu command
            // chosen just before closegraph would otherwise ask for a file name and save or
            // print pages that are gone. Without its record the window ignores them, as it
            // does before the record is attached.
            SetWindowLongPtrA(window, GWL_USERDATA, 0);
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Makes the window and its pages and runs its messages until closegraph destroys it; 0 at once
// when the window or its pages could not be made.
static DWORD runWindow(WindowData* data) {
    const bool titled = !data->title.empty();
    const int caption = titled ? GetSystemMetrics(SM_CYCAPTION) : 0;
    const int frameX = GetSystemMetrics(SM_CXDLGFRAME);
    const int frameY = GetSystemMetrics(SM_CYDLGFRAME);
    const DWORD style =
        titled ? (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX) : (WS_POPUP | WS_DLGFRAME);

    // The outer size saturates: a side near INT_MAX fails at its pages, not by overflowing here.
    auto outer = [](int side, int frame) {
        return int(std::min<long long>(INT_MAX, 0LL + side + frame));
    };
    HWND window =
        CreateWindowExA(0, kWindowClassName, data->title.c_str(), style, data->left, data->top,
                        outer(data->width, 2 * frameX), outer(data->height, caption + 2 * frameY),
                        nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        showerrorbox(nullptr);
        return 0;
    }

    HMENU menu = GetSystemMenu(window, FALSE);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kMenuSaveImage, "Save image as...");
    AppendMenuA(menu, MF_STRING, kMenuPrintNarrow, "Print 2\" wide...");
    AppendMenuA(menu, MF_STRING, kMenuPrintMedium, "Print 4.5\" wide...");
    AppendMenuA(menu, MF_STRING, kMenuPrintWide, "Print 7\" wide...");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);

    data->window = window;
    SetWindowLongPtrA(window, GWL_USERDATA, reinterpret_cast<std::intptr_t>(data));
    data->drawPage = 0;
    data->visiblePage = 0;
    {
        std::lock_guard guard(data->mouseLock);
        for (int kind = 0; kind < kMouseKinds; ++kind) {
            data->mouseHandlers[kind] = nullptr;
            data->mouseKeepAll[kind] = false;
        }
    }

    HDC screen = GetDC(window);
    data->drawMutex = CreateMutexA(nullptr, FALSE, nullptr);
    WaitForSingleObject(data->drawMutex, kDrawLockWaitMs);
    bool pagesMade = true;
    for (int page = 0; page < kPages; ++page) {
        data->pageDC[page] = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, data->width, data->height);
        if (!data->pageDC[page] || !bitmap) {
            DeleteObject(bitmap);
            pagesMade = false;
            break;
        }
        data->pageOldBitmap[page] = static_cast<HBITMAP>(SelectObject(data->pageDC[page], bitmap));
    }
    ReleaseMutex(data->drawMutex);
    ReleaseDC(window, screen);
    // A page that cannot be allocated (a window far larger than memory) fails the window
    // instead of leaving a record whose pages are missing; initwindow then frees the record.
    if (!pagesMade) {
        SetWindowLongPtrA(window, GWL_USERDATA, 0);
        discardPages(*data);
        showerrorbox(nullptr);
        return 0;
    }

    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetEvent(data->readyEvent);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return DWORD(msg.wParam);
}

DWORD BGI__ThreadInitWindow(void* parameter) {
    auto* data = static_cast<WindowData*>(parameter);
    const DWORD code = runWindow(data);
    BGI__ReleaseWindowSlot(data->slot);
    return code;
}
