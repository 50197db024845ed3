// Window classes, windows, their user data, invalidation, system menus, metrics and message boxes.
#include "window.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "../kernel/kernel.h"
#include "recorder.h"
#include "window_system.h"

namespace platform {
namespace {

// Keeps window classes in a map guarded by one lock, and builds each window on the calling
// thread's message queue, whose backend makes its native side and presents it. A handle stays
// allocated after DestroyWindow, so most calls first check live() and fail quietly on a destroyed
// window. Invalidations merge into one update rectangle per window under its updateLock and wake
// the owning queue only when a paint newly becomes due; UpdateWindow paints at once only on the
// owning thread. Metrics, the system menu and message boxes lean on the window system in use.
std::mutex& classLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::map<std::string, WNDCLASSEXA>& classes() {
    // Allocated once and never deleted, like the lock above, so the table outlives static
    // destruction for any late caller.
    static auto* table = new std::map<std::string, WNDCLASSEXA>;
    return *table;
}

// The client rectangle of a window in its own coordinates, for clipping invalidations.
RECT clientRect(const Window& window) {
    return {0, 0, window.clientWidth, window.clientHeight};
}

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard guard(classLock());
    auto [entry, added] = classes().emplace(windowClass->lpszClassName, *windowClass);
    if (!added) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // The atom is the table's size after insertion: registering a third distinct name returns 3.
    return ATOM(classes().size());
}

HWND CreateWindowExA(DWORD, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND, HMENU, HINSTANCE, void*) {
    WNDCLASSEXA windowClass;
    {
        std::lock_guard guard(classLock());
        // A null class name is treated like an unknown one and fails with
        // ERROR_CLASS_DOES_NOT_EXIST.
        auto found = className ? classes().find(className) : classes().end();
        if (found == classes().end()) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        // The class is copied so the lock is released before the backend is reached.
        windowClass = found->second;
    }
    // The X protocol's coordinates are 16-bit; headless windows keep the same bound, so a
    // program behaves alike on both, and pages stay within what memory can hold.
    if (width > kLargestSide || height > kLargestSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto queue = MessageQueue::current();
    WindowBackend* backend = queue->backend(true);
    if (!backend) return nullptr;  // the backend set the last error

    // The window is freed when its thread ends (MessageQueue::shutDown): until then a handle
    // stays safe to pass around after its window is destroyed, and calls on it fail.
    auto* window = new Window;
    window->queue = queue;
    window->proc = windowClass.lpfnWndProc;
    window->classStyle = windowClass.style;
    window->style = style;
    window->title = title ? title : "";
    window->x = x;
    window->y = y;
    // The caption test needs every WS_CAPTION bit, so WS_DLGFRAME alone gives a frame without a
    // caption. A 300 by 200 captioned window gets a client of 300 - 2*kDialogFrame by 200 -
    // 2*kDialogFrame - kCaptionHeight; sizes smaller than the decoration clamp to 0.
    const int frame = (style & (WS_CAPTION | WS_DLGFRAME)) ? kDialogFrame : 0;
    const int caption = (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
    window->clientWidth = std::max(0, width - 2 * frame);
    window->clientHeight = std::max(0, height - 2 * frame - caption);
    window->frame = window->captionless() ? frame : 0;
    window->systemMenu.items = {{0, SC_MINIMIZE, "Minimize"}, {0, SC_CLOSE, "Close"}};
    // The creating thread's CPU clock is kept for ownerThreadCpuSeconds; failure only clears
    // hasOwnerCpuClock.
    window->hasOwnerCpuClock = pthread_getcpuclockid(pthread_self(), &window->ownerCpuClock) == 0;
    // On failure the window is deleted before it is listed in queue->windows, so nothing else can
    // hold it.
    if (!backend->create(*window)) {
        delete window;
        return nullptr;
    }
    queue->windows.push_back(window);
    recordNewWindow(*window);
    return window;
}

BOOL DestroyWindow(HWND window) {
    if (!live(window) || window->queue != MessageQueue::current()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Recording ends before WM_DESTROY so the window can still paint its last frame.
    endRecording(*window, true);  // while the window can still paint
    window->proc(window, WM_DESTROY, 0, 0);
    // The exchange lets the backend's destroy run at most once per window, even when DestroyWindow
    // is called again.
    if (!window->destroyed.exchange(true)) {
        if (WindowBackend* backend = window->queue->backend(false)) backend->destroy(*window);
    }
    return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
    if (!live(window)) return FALSE;
    if (command != SW_HIDE) {
        if (WindowBackend* backend = window->queue->backend(false)) backend->show(*window);
        // Any command other than SW_HIDE queues a repaint of the whole client area.
        InvalidateRect(window, nullptr, FALSE);
    }
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    if (!live(window)) return FALSE;
    bool pending;
    {
        std::lock_guard guard(window->updateLock);
        pending = window->hasUpdate;
    }
    // From another thread the pending paint is left for the owner's loop; the call still returns
    // TRUE.
    if (pending && window->queue == MessageQueue::current()) window->proc(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return live(window) ? TRUE : FALSE;
}

long presentCount(HWND window) {
    // No live() check: the counter stays readable after the window is destroyed.
    return window ? window->presents.load() : 0;
}

double ownerThreadCpuSeconds(HWND window) {
    timespec time{};
    if (!live(window) || !window->hasOwnerCpuClock ||
        clock_gettime(window->ownerCpuClock, &time) != 0)
        return -1;
    // For example 2 s and 500000000 ns give 2.5; -1 means the clock could not be read.
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    if (!live(window) || !rect) return FALSE;
    *rect = clientRect(*window);
    return TRUE;
}

std::intptr_t SetWindowLongPtrA(HWND window, int index, std::intptr_t value) {
    // Only GWL_USERDATA is supported, and a destroyed but not yet freed window still accepts it.
    if (!window || index != GWL_USERDATA) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return window->userData.exchange(value);
}

std::intptr_t GetWindowLongPtrA(HWND window, int index) {
    if (!window || index != GWL_USERDATA) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return window->userData.load();
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!live(window)) return 0;
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_NCHITTEST: {
            // lParam holds screen coordinates.
            const int x = std::int16_t(LOWORD(lParam)) - window->x - window->frame;
            const int y = std::int16_t(HIWORD(lParam)) - window->y - window->frame;
            if (x >= 0 && y >= 0 && x < window->clientWidth && y < window->clientHeight)
                return HTCLIENT;
            return window->frame > 0 ? HTBORDER : HTNOWHERE;
        }
        case WM_NCLBUTTONDOWN:
            if (wParam == WPARAM(HTCAPTION)) {
                if (WindowBackend* backend = window->queue->backend(false))
                    backend->beginMove(*window);
            }
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are masked off before matching.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    return SendMessageA(window, WM_CLOSE, 0, 0);
                case SC_MINIMIZE:
                    if (WindowBackend* backend = window->queue->backend(false))
                        backend->minimize(*window);
                    return 0;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

std::atomic<InvalidateObserver> invalidateObserver{nullptr};

void observeInvalidations(InvalidateObserver observer) {
    invalidateObserver.store(observer);
}

namespace {

BOOL invalidate(HWND window, const RECT* rect, bool frame, RepaintMemo* memo = nullptr) {
    if (!live(window)) return FALSE;
    // The observer sees the rectangle as asked, before clipping, even if it turns out empty.
    if (InvalidateObserver observer = invalidateObserver.load()) observer(window, rect);
    RECT area = clientRect(*window);
    if (rect) {
        area.left = std::max(area.left, rect->left);
        area.top = std::max(area.top, rect->top);
        area.right = std::min(area.right, rect->right);
        area.bottom = std::min(area.bottom, rect->bottom);
        // An invalidation outside the client area succeeds without touching the update or waking
        // the queue.
        if (area.left >= area.right || area.top >= area.bottom) return TRUE;
    }
    // The paint that takes the area asked for before takes this one too: the update only grows
    // until a paint begins, and that paint reads the page after this caller lets go of its lock.
    if (memo && memo->paint == window->paintsBegun.load(std::memory_order_acquire) &&
        contains(memo->area, area))
        return TRUE;
    {
        std::lock_guard guard(window->updateLock);
        // The memo accumulates areas within one paint number; once a new paint has begun it
        // restarts from this area.
        if (memo) {
            const long paint = window->paintsBegun.load(std::memory_order_relaxed);
            if (memo->paint == paint)
                unite(memo->area, area);
            else
                *memo = {area, paint};
        }
        // The queue is woken only when an update starts, or when an existing update newly needs a
        // frame; further merges rely on the wake already sent.
        const bool wasDue = window->frameDue;
        window->frameDue = wasDue || frame;
        if (window->hasUpdate) {
            unite(window->update, area);
            // A paint is already on its way; a frame makes it due now.
            if (wasDue || !frame) return TRUE;
        } else {
            window->hasUpdate = true;
            window->update = area;
            window->updateSince = std::chrono::steady_clock::now();
        }
    }
    // Woken after the lock is released so the woken thread does not block on updateLock.
    window->queue->wake();
    return TRUE;
}

}  // namespace

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL) {
    return invalidate(window, rect, false);
}

BOOL InvalidateFrame(HWND window) {
    return invalidate(window, nullptr, true);
}

BOOL InvalidateRectOnce(HWND window, const RECT* rect, RepaintMemo& memo) {
    return invalidate(window, rect, false, &memo);
}

namespace {

// The screen's size; 1920 by 1080 when the window system cannot tell.
void screenSize(int* width, int* height) {
    *width = 1920;
    *height = 1080;
    // The window system may overwrite the defaults; if it leaves them, 1920 by 1080 stand.
    windowSystemInUse().screenSize(width, height);
}

// Device contexts report the screen's size; gdi, below this layer, is lent the question.
[[maybe_unused]] const bool screenSizeLent = (lendScreenSize(&screenSize), true);

}  // namespace

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return kDialogFrame;
        case SM_CYCAPTION:
            return kCaptionHeight;
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            int width, height;
            screenSize(&width, &height);
            return index == SM_CXSCREEN ? width : height;
        }
        default:
            return 0;
    }
}

HMENU GetSystemMenu(HWND window, BOOL) {
    return live(window) ? &window->systemMenu : nullptr;
}

BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t id, const char* text) {
    if (!menu) return FALSE;
    // Separators and null text are stored with empty text; the web menu writes separators as "-"
    // lines regardless.
    menu->items.push_back({flags, UINT(id), (flags & MF_SEPARATOR) || !text ? "" : text});
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE, const char*) {
    return nullptr;
}  // the window system shows its own arrow

int MessageBoxA(HWND, const char* text, const char* caption, UINT) {
    const std::string line = text ? text : "";
    // A trailing newline is added only when missing, so "Out of memory\n" prints once as "Error:
    // Out of memory".
    const bool ended = !line.empty() && line.back() == '\n';
    std::fprintf(stderr, "%s: %s%s", caption ? caption : "Error", line.c_str(), ended ? "" : "\n");
    std::fflush(stderr);
    // Systems without a message box only get the stderr line; the result is IDOK either way.
    if (const auto show = windowSystemInUse().showMessageBox) show(text, caption);
    return IDOK;
}

}  // namespace platform
