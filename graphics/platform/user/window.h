// The window and message-queue objects behind HWND, shared by the window calls and the two
// backends. Internal to the user folder.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../gdi/objects.h"
#include "user.h"

namespace platform {

class MessageQueue;
class WindowBackend;

struct MenuItem {
    UINT flags;
    UINT id;
    std::string text;
};

class Menu {
public:
    std::vector<MenuItem> items;
};

}  // namespace platform

namespace platform {

// Grows `into` to the smallest rectangle holding it and `area`.
inline void unite(RECT& into, const RECT& area) {
    into = {std::min(into.left, area.left), std::min(into.top, area.top),
            std::max(into.right, area.right), std::max(into.bottom, area.bottom)};
}

inline bool contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Guards a window's pending update. Drawing calls and the window thread hold it for a few
// instructions at a time, so spinning on one atomic flag costs less than a mutex would.
class UpdateLock {
public:
    void lock() {
        while (locked_.exchange(true, std::memory_order_acquire)) {
            while (locked_.load(std::memory_order_relaxed)) std::this_thread::yield();
        }
    }
    void unlock() { locked_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked_{false};
};

}  // namespace platform

// A window lends its device contexts what gdi needs of it (gdi/window_link.h; paint.cpp).
struct korvex_window_handle final : platform::WindowLink {
    std::shared_ptr<platform::MessageQueue> queue;  // the owner thread's
    platform::WNDPROC proc = nullptr;
    platform::UINT classStyle = 0;
    platform::DWORD style = 0;
    std::atomic<std::intptr_t> userData{0};
    std::string title;
    int x = 0, y = 0;  // outer window position on the screen
    int clientWidth = 0, clientHeight = 0;
    int frame = 0;  // width of the frame the library draws, captionless only
    platform::Menu systemMenu;
    std::unique_ptr<platform::Bitmap> screen;  // the picture on screen, client-sized
    // Set by a paint's copy that the screen update takes straight from this bitmap instead
    // (takeCopyFrom); owner thread only.
    platform::Bitmap* presentSource = nullptr;
    std::atomic<long> presents{0};  // how many times it was put on the screen
    clockid_t ownerCpuClock{};      // the CPU clock of the thread that made it
    bool hasOwnerCpuClock = false;
    void* native = nullptr;  // the backend's data
    std::atomic<bool> destroyed{false};

    // Area waiting for WM_PAINT, client coordinates, and when it started waiting; guarded by
    // updateLock.
    platform::UpdateLock updateLock;
    bool hasUpdate = false;
    // Paints begun (BeginPaint): written under updateLock, read without it by InvalidateRectOnce.
    std::atomic<long> paintsBegun{0};
    bool frameDue = false;  // a page flip waits: paint at once
    platform::RECT update{0, 0, 0, 0};
    std::chrono::steady_clock::time_point updateSince;
    // When the owner thread last handed out WM_PAINT; owner thread only.
    std::chrono::steady_clock::time_point lastPaint;

    // WS_CAPTION includes the WS_DLGFRAME bit: a caption needs both of its bits.
    bool captionless() const { return (style & platform::WS_CAPTION) != platform::WS_CAPTION; }

    // From the backend, on the window's own thread; null elsewhere or when it makes none.
    platform::Bitmap* createBitmap(int width, int height) override;
    // When the backend can present from `source`, on the window's own thread; the bitmap is then
    // marked presenting until the update is done (WaitForPresent).
    bool takeCopyFrom(platform::Bitmap& source) override;
};

namespace platform {

using Window = korvex_window_handle;

struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    std::mutex lock;
    std::condition_variable finished;
    void complete(LRESULT value);
};

// The clock messages are stamped with, in milliseconds.
DWORD messageTime();

// One per thread that uses windows; it and its windows are freed when the thread ends, so a
// window's handle must not be used after its thread ended.
class MessageQueue {
public:
    static std::shared_ptr<MessageQueue> current();

    void post(const MSG& message);      // any thread
    void postNext(const MSG& message);  // ahead of everything queued: the next message read
    bool send(SentMessage& message);    // any other thread; false when the queue is dead
    void wake();                        // any thread: GetMessageA looks again
    bool get(MSG* message);             // the owner thread: GetMessageA
    void postQuit(int code);
    void shutDown();  // the owner thread is ending

    WindowBackend* backend(bool create);  // the owner thread's connection to the window system
    // Every window the owner thread made, destroyed ones too: freed when the thread ends, as
    // messages for them may be queued until then. Owner thread only.
    std::vector<Window*> windows;

private:
    using Clock = std::chrono::steady_clock;
    // WM_PAINT for a window whose repaint is due; otherwise lowers `next` to when one falls due.
    bool takePaint(MSG* message, Clock::time_point* next);
    // Waits until wake() is called, the window system has events, or `until` passes.
    void waitForInput(Clock::time_point until);

    std::mutex lock_;  // guards the members below but backend_, which is the owner thread's
    std::deque<MSG> posted_;
    std::deque<SentMessage*> sent_;
    bool quit_ = false;
    int quitCode_ = 0;
    bool alive_ = true;
    bool woken_ = false;  // wake() was called since the last wait
    std::condition_variable woke_;
    WindowBackend* waitingIn_ = nullptr;  // the backend the owner thread is waiting in, if any
    std::unique_ptr<WindowBackend> backend_;
};

// Window system interface: one object per thread that owns windows.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // Makes the native window and sets window.screen; false with the last error set on failure.
    virtual bool create(Window& window) = 0;
    virtual void destroy(Window& window) = 0;
    virtual void show(Window& window) = 0;
    // Puts the client-area rectangle of `source` (window.screen when null) on the screen, and
    // returns once the screen shows it.
    virtual void present(Window& window, const RECT& rect, const Bitmap* source) = 0;
    // A window-sized bitmap in memory the screen can be updated from without a copy, or null.
    virtual Bitmap* createBitmap(Window&, int, int) { return nullptr; }
    // Whether present() can take `bitmap` as its source.
    virtual bool canPresentFrom(Window&, const Bitmap&) const { return false; }
    // A window system whose events arrive on a connection of its own waits here until events
    // are pending, interruptWait() is called or `until` passes, and returns true. One without
    // such a wait returns false at once: the queue then waits on its own.
    virtual bool waitForEvents(std::chrono::steady_clock::time_point) { return false; }
    // Any thread: ends the owner's waitForEvents now, or the next one at once if none runs.
    virtual void interruptWait() {}
    // Turns pending window-system events into posted messages and invalidations.
    virtual void pump() = 0;
    virtual void beginMove(Window& window) = 0;
    virtual void minimize(Window& window) = 0;
    virtual void openMenu(Window& window) = 0;
};

// A window that exists and is not destroyed.
inline bool live(HWND window) {
    return window && !window->destroyed.load();
}

// Repaint pacing. A window is repainted at most once per screen refresh interval, however many
// drawing calls invalidate it; the first request after a quiet spell waits a moment so that the
// rest of the burst (the few calls a key press makes) lands in the same repaint. A page flip
// (InvalidateFrame) is painted at once: it is a finished frame.
constexpr std::chrono::microseconds kRefreshInterval{16667};
constexpr std::chrono::microseconds kBurstGrace{1000};

// The widest or tallest window, frame included.
constexpr int kLargestSide = 32767;

// Frame and caption sizes the library's outer-size arithmetic uses.
constexpr int kDialogFrame = 3;
constexpr int kCaptionHeight = 23;

}  // namespace platform
