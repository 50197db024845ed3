// Window classes, windows, their user data, painting, system menus, metrics and message boxes.
#include "window.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "../kernel/kernel.h"
#include "window_system.h"

namespace platform {
namespace {

std::mutex& classLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::map<std::string, WNDCLASSEXA>& classes() {
    static auto* table = new std::map<std::string, WNDCLASSEXA>;
    return *table;
}

// Every window ever made: windows are never freed (a stale handle stays safe to pass), and the
// list keeps them reachable.
void keepForever(Window* window) {
    static auto* lock = new std::mutex;
    static auto* windows = new std::vector<Window*>;
    std::lock_guard guard(*lock);
    windows->push_back(window);
}

// The client rectangle of a window in its own coordinates, for clipping invalidations.
RECT clientRect(const Window& window) {
    return {0, 0, window.clientWidth, window.clientHeight};
}

bool live(HWND window) {
    return window && !window->destroyed.load();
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
    return ATOM(classes().size());
}

HWND CreateWindowExA(DWORD, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND, HMENU, HINSTANCE, void*) {
    WNDCLASSEXA windowClass;
    {
        std::lock_guard guard(classLock());
        auto found = className ? classes().find(className) : classes().end();
        if (found == classes().end()) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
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

    // Windows are never freed: a handle stays safe to pass around after its window is gone,
    // and calls on it then fail.
    auto* window = new Window;
    keepForever(window);
    window->queue = queue;
    window->proc = windowClass.lpfnWndProc;
    window->classStyle = windowClass.style;
    window->style = style;
    window->title = title ? title : "";
    window->x = x;
    window->y = y;
    const int frame = (style & (WS_CAPTION | WS_DLGFRAME)) ? kDialogFrame : 0;
    const int caption = (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
    window->clientWidth = std::max(0, width - 2 * frame);
    window->clientHeight = std::max(0, height - 2 * frame - caption);
    window->frame = window->captionless() ? frame : 0;
    window->systemMenu.items = {{0, SC_MINIMIZE, "Minimize"}, {0, SC_CLOSE, "Close"}};
    if (!backend->create(*window)) {
        window->destroyed = true;
        return nullptr;
    }
    queue->windows.push_back(window);
    return window;
}

BOOL DestroyWindow(HWND window) {
    if (!live(window) || window->queue != MessageQueue::current()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    window->proc(window, WM_DESTROY, 0, 0);
    if (!window->destroyed.exchange(true)) {
        if (WindowBackend* backend = window->queue->backend(false)) backend->destroy(*window);
        auto& owned = window->queue->windows;
        owned.erase(std::remove(owned.begin(), owned.end(), window), owned.end());
    }
    return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
    if (!live(window)) return FALSE;
    if (command != SW_HIDE) {
        if (WindowBackend* backend = window->queue->backend(false)) backend->show(*window);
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
    if (pending && window->queue == MessageQueue::current()) window->proc(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return live(window) ? TRUE : FALSE;
}

long presentCount(HWND window) {
    return window ? window->presents.load() : 0;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    if (!live(window) || !rect) return FALSE;
    *rect = clientRect(*window);
    return TRUE;
}

std::intptr_t SetWindowLongPtrA(HWND window, int index, std::intptr_t value) {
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

BOOL invalidate(HWND window, const RECT* rect, bool frame) {
    if (!live(window)) return FALSE;
    if (InvalidateObserver observer = invalidateObserver.load()) observer(window, rect);
    RECT area = clientRect(*window);
    if (rect) {
        area.left = std::max(area.left, rect->left);
        area.top = std::max(area.top, rect->top);
        area.right = std::min(area.right, rect->right);
        area.bottom = std::min(area.bottom, rect->bottom);
        if (area.left >= area.right || area.top >= area.bottom) return TRUE;
    }
    {
        std::lock_guard guard(window->updateLock);
        const bool wasDue = window->frameDue;
        window->frameDue = wasDue || frame;
        if (window->hasUpdate) {
            window->update.left = std::min(window->update.left, area.left);
            window->update.top = std::min(window->update.top, area.top);
            window->update.right = std::max(window->update.right, area.right);
            window->update.bottom = std::max(window->update.bottom, area.bottom);
            // A paint is already on its way; a frame makes it due now.
            if (wasDue || !frame) return TRUE;
        } else {
            window->hasUpdate = true;
            window->update = area;
            window->updateSince = std::chrono::steady_clock::now();
        }
    }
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

// The device context of a window draws on its screen picture; it is made per call and freed by
// EndPaint or ReleaseDC.
static HDC screenDC(HWND window) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc && window->screen) {
        SelectObject(dc, window->screen.get());
        dc->window = window;
    }
    return dc;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    if (!live(window) || !paint) return nullptr;
    {
        std::lock_guard guard(window->updateLock);
        paint->rcPaint = window->hasUpdate ? window->update : RECT{0, 0, 0, 0};
        window->hasUpdate = false;
        window->frameDue = false;
    }
    paint->fErase = FALSE;
    paint->hdc = screenDC(window);
    return paint->hdc;
}

namespace {

// Waiters for a bitmap's screen update to end; one for the process, as updates are brief.
struct PresentWait {
    std::mutex lock;
    std::condition_variable done;
};
PresentWait& presentWait() {
    static auto* wait = new PresentWait;  // never destroyed: exit may come from any thread
    return *wait;
}

}  // namespace

Bitmap* createWindowBitmap(HWND window, int width, int height) {
    if (!live(window) || window->queue != MessageQueue::current()) return nullptr;
    WindowBackend* backend = window->queue->backend(false);
    return backend ? backend->createBitmap(*window, width, height) : nullptr;
}

bool showStraightFrom(HWND window, Bitmap& source) {
    if (!live(window) || window->queue != MessageQueue::current()) return false;
    WindowBackend* backend = window->queue->backend(false);
    if (!backend || !backend->canPresentFrom(*window, source)) return false;
    if (window->presentSource && window->presentSource != &source) return false;
    window->presentSource = &source;
    source.presenting.store(true, std::memory_order_release);
    return true;
}

BOOL WaitForPresent(HDC dc, DWORD milliseconds) {
    if (!dc || !dc->bitmap || !dc->bitmap->presenting.load(std::memory_order_acquire)) return TRUE;
    std::unique_lock guard(presentWait().lock);
    const auto ended = [&] { return !dc->bitmap->presenting.load(std::memory_order_acquire); };
    if (milliseconds == INFINITE) {
        presentWait().done.wait(guard, ended);
        return TRUE;
    }
    return presentWait().done.wait_for(guard, std::chrono::milliseconds(milliseconds), ended)
               ? TRUE
               : FALSE;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    Bitmap* source = live(window) ? std::exchange(window->presentSource, nullptr) : nullptr;
    if (live(window) && paint->rcPaint.right > paint->rcPaint.left &&
        paint->rcPaint.bottom > paint->rcPaint.top) {
        if (WindowBackend* backend = window->queue->backend(false)) {
            backend->present(*window, paint->rcPaint, source);
            window->presents.fetch_add(1, std::memory_order_relaxed);
        }
    }
    if (source) {
        {
            std::lock_guard guard(presentWait().lock);
            source->presenting.store(false, std::memory_order_release);
        }
        presentWait().done.notify_all();
    }
    if (paint->hdc) DeleteDC(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND window) {
    if (!window) return CreateCompatibleDC(nullptr);
    return live(window) ? screenDC(window) : nullptr;
}

int ReleaseDC(HWND, HDC dc) {
    return dc && DeleteDC(dc) ? 1 : 0;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return kDialogFrame;
        case SM_CYCAPTION:
            return kCaptionHeight;
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            int width = 1920, height = 1080;  // when the screen cannot be asked
            windowSystemInUse().screenSize(&width, &height);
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
    menu->items.push_back({flags, UINT(id), (flags & MF_SEPARATOR) || !text ? "" : text});
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE, const char*) {
    return nullptr;
}  // the window system shows its own arrow

int MessageBoxA(HWND, const char* text, const char* caption, UINT) {
    const std::string line = text ? text : "";
    const bool ended = !line.empty() && line.back() == '\n';
    std::fprintf(stderr, "%s: %s%s", caption ? caption : "Error", line.c_str(), ended ? "" : "\n");
    std::fflush(stderr);
    if (const auto show = windowSystemInUse().showMessageBox) show(text, caption);
    return IDOK;
}

}  // namespace platform
