// Painting a window: its device contexts, BeginPaint and EndPaint, and the hand-off that lets the
// screen update read a page straight instead of a paint copying it first.
#include <condition_variable>
#include <mutex>
#include <utility>

#include "recorder.h"
#include "window.h"

namespace platform {
namespace {

// The device context of a window draws on its screen picture; it is made per call and freed by
// EndPaint or ReleaseDC.
HDC screenDC(HWND window) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc && window->screen) {
        SelectObject(dc, window->screen.get());
        dc->window = window;
    }
    return dc;
}

// Waiters for a bitmap's screen update to end; one for the process, as updates are brief.
struct PresentWait {
    std::mutex lock;
    std::condition_variable done;
};
PresentWait& presentWait() {
    static auto* wait = new PresentWait;  // never destroyed: exit may come from any thread
    return *wait;
}

// The screen no longer reads `source` (when not null): drawing into it may go on.
void endPresentFrom(Bitmap* source) {
    if (!source) return;
    {
        std::lock_guard guard(presentWait().lock);
        source->presenting.store(false, std::memory_order_release);
    }
    presentWait().done.notify_all();
}

}  // namespace

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    if (!live(window) || !paint) return nullptr;
    {
        std::lock_guard guard(window->updateLock);
        paint->rcPaint = window->hasUpdate ? window->update : RECT{0, 0, 0, 0};
        window->hasUpdate = false;
        window->paintsBegun.fetch_add(1, std::memory_order_release);
        window->frameDue = false;
    }
    paint->fErase = FALSE;
    paint->hdc = screenDC(window);
    return paint->hdc;
}

BOOL WaitForPresent(HDC dc, DWORD milliseconds) {
    // Sequentially consistent, like the mark in takeCopyFrom: a paint that marks a page and then
    // checks that it is not the active page, and a drawing call that makes it the active page and
    // then checks the mark here, cannot both miss the other.
    if (!dc || !dc->bitmap || !dc->bitmap->presenting.load()) return TRUE;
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

BOOL PaintFromBitmap(HWND window, HBITMAP bitmap) {
    if (!live(window) || window->queue != MessageQueue::current()) return FALSE;
    if (!bitmap) {
        endPresentFrom(std::exchange(window->presentSource, nullptr));
        return TRUE;
    }
    return window->takeCopyFrom(*bitmap) ? TRUE : FALSE;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    Bitmap* source = live(window) ? std::exchange(window->presentSource, nullptr) : nullptr;
    if (live(window) && paint->rcPaint.right > paint->rcPaint.left &&
        paint->rcPaint.bottom > paint->rcPaint.top) {
        if (WindowBackend* backend = window->queue->backend(false)) {
            backend->present(*window, paint->rcPaint, source);
            recordPresent(*window, paint->rcPaint, source);
            window->presents.fetch_add(1, std::memory_order_relaxed);
        }
    }
    endPresentFrom(source);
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

}  // namespace platform

using platform::Bitmap;
using platform::MessageQueue;
using platform::WindowBackend;

Bitmap* korvex_window_handle::createBitmap(int width, int height) {
    if (!platform::live(this) || queue != MessageQueue::current()) return nullptr;
    WindowBackend* backend = queue->backend(false);
    return backend ? backend->createBitmap(*this, width, height) : nullptr;
}

// The hand-off that spares a paint its copy: EndPaint presents the paint's rectangle from the
// page itself.
bool korvex_window_handle::takeCopyFrom(Bitmap& source) {
    if (!platform::live(this) || queue != MessageQueue::current()) return false;
    WindowBackend* backend = queue->backend(false);
    if (!backend || !backend->canPresentFrom(*this, source)) return false;
    if (presentSource && presentSource != &source) return false;
    presentSource = &source;
    source.presenting.store(true);  // sequentially consistent: see WaitForPresent
    return true;
}
