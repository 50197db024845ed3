// Per-thread message queues: posted and sent messages, the quit message, paint messages made
// from the windows' update areas, and the wait on the queue and the window system together.
#include <algorithm>
#include <chrono>
#include <utility>

#include "../kernel/kernel.h"
#include "../kernel/process_hold.h"
#include "../kernel/thread_exit.h"
#include "recorder.h"
#include "window.h"
#include "window_system.h"

namespace platform {
namespace {

thread_local std::shared_ptr<MessageQueue> threadQueue;

// A thread that ends takes its windows with it.
void endThreadQueue() {
    if (threadQueue) {
        threadQueue->shutDown();
        threadQueue.reset();
    }
}

}  // namespace

DWORD messageTime() {
    using namespace std::chrono;
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SentMessage::complete(LRESULT value) {
    std::lock_guard guard(lock);
    result = value;
    done = true;
    finished.notify_all();
}

std::shared_ptr<MessageQueue> MessageQueue::current() {
    static const bool hooked = (addThreadExitHook(&endThreadQueue), true);
    (void)hooked;
    if (!threadQueue) threadQueue = std::make_shared<MessageQueue>();
    return threadQueue;
}

void MessageQueue::wake() {
    std::lock_guard guard(lock_);
    woken_ = true;
    woke_.notify_one();
    // The backend cannot go while its owner waits in it, and waitingIn_ is only set meanwhile.
    if (waitingIn_) waitingIn_->interruptWait();
}

void MessageQueue::post(const MSG& message) {
    {
        std::lock_guard guard(lock_);
        posted_.push_back(message);
    }
    wake();
}

void MessageQueue::postNext(const MSG& message) {
    {
        std::lock_guard guard(lock_);
        posted_.push_front(message);
    }
    wake();
}

void MessageQueue::postQuit(int code) {
    {
        std::lock_guard guard(lock_);
        quit_ = true;
        quitCode_ = code;
    }
    wake();
}

bool MessageQueue::send(SentMessage& message) {
    {
        std::lock_guard guard(lock_);
        if (!alive_) return false;
        sent_.push_back(&message);
    }
    wake();
    {
        std::unique_lock guard(message.lock);
        const WaitingInLayer waiting;
        message.finished.wait(guard, [&] { return message.done; });
    }
    parkIfProcessEnding();
    return true;
}

bool MessageQueue::get(MSG* message) {
    for (;;) {
        // Where a window thread stops while another thread ends the process.
        parkIfProcessEnding();
        std::unique_lock guard(lock_);
        if (!sent_.empty()) {
            SentMessage* sent = sent_.front();
            sent_.pop_front();
            guard.unlock();
            Window* window = sent->window;
            const bool live = !window->destroyed.load() && window->proc;
            // The window is about to go (closegraph sends this): a recording of it ends while
            // the window can still paint.
            if (live && sent->message == WM_DESTROY) endRecording(*window, true);
            sent->complete(live ? window->proc(window, sent->message, sent->wParam, sent->lParam)
                                : 0);
            continue;
        }
        if (!posted_.empty()) {
            *message = posted_.front();
            posted_.pop_front();
            return true;
        }
        if (quit_) {
            quit_ = false;
            *message = MSG{nullptr, WM_QUIT, WPARAM(quitCode_), 0, messageTime(), {0, 0}, 0};
            return false;
        }
        guard.unlock();

        if (backend_) {
            backend_->pump();
            guard.lock();
            const bool more = !posted_.empty() || !sent_.empty() || quit_;
            guard.unlock();
            if (more) continue;
        }
        Clock::time_point next = Clock::time_point::max();
        if (takePaint(message, &next)) return true;
        waitForInput(next);
    }
}

bool MessageQueue::takePaint(MSG* message, Clock::time_point* next) {
    const auto now = Clock::now();
    for (Window* window : windows) {
        if (window->destroyed.load()) continue;
        std::lock_guard guard(window->updateLock);
        if (!window->hasUpdate) continue;
        const auto due = window->frameDue ? now
                                          : std::max(window->updateSince + kBurstGrace,
                                                     window->lastPaint + kRefreshInterval);
        if (due <= now) {
            window->lastPaint = now;
            *message = MSG{window, WM_PAINT, 0, 0, messageTime(), {0, 0}, 0};
            return true;
        }
        *next = std::min(*next, due);
    }
    return false;
}

void MessageQueue::waitForInput(Clock::time_point until) {
    std::unique_lock guard(lock_);
    if (std::exchange(woken_, false)) return;
    // A window system whose events arrive on a connection of its own waits on it; a wake()
    // meanwhile interrupts that wait.
    const WaitingInLayer waiting;
    waitingIn_ = backend_.get();
    guard.unlock();
    const bool waited = waitingIn_ && waitingIn_->waitForEvents(until);
    guard.lock();
    waitingIn_ = nullptr;
    if (!waited) {
        const auto woken = [this] { return woken_; };
        if (until == Clock::time_point::max())
            woke_.wait(guard, woken);
        else
            woke_.wait_until(guard, until, woken);
    }
    woken_ = false;
}

WindowBackend* MessageQueue::backend(bool create) {
    if (!backend_ && create) {
        backend_ = windowSystemInUse().connect(*this);
    }
    return backend_.get();
}

void MessageQueue::shutDown() {
    std::deque<SentMessage*> pending;
    {
        std::lock_guard guard(lock_);
        alive_ = false;
        pending.swap(sent_);
    }
    for (SentMessage* sent : pending) sent->complete(0);
    for (Window* window : windows) {
        endRecording(*window, false);
        if (!window->destroyed.exchange(true) && backend_) backend_->destroy(*window);
    }
    backend_.reset();
    // Messages still queued name these windows; they go with the queue, unread.
    for (Window* window : windows) delete window;
    windows.clear();
}

BOOL GetMessageA(MSG* message, HWND, UINT, UINT) {
    if (!message) return FALSE;
    return MessageQueue::current()->get(message) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* message) {
    if (!message || message->message != WM_KEYDOWN || message->typed == 0) return FALSE;
    MSG character = *message;
    character.message = WM_CHAR;
    character.wParam = message->typed;
    character.typed = 0;
    // The character belongs to this key press: it is read before any key pressed after it.
    MessageQueue::current()->postNext(character);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* message) {
    if (!message || !message->hwnd) return 0;
    Window* window = message->hwnd;
    if (window->destroyed.load() || !window->proc) return 0;
    return window->proc(window, message->message, message->wParam, message->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window || window->destroyed.load()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The message may end the owner thread, which frees its queue: the post finishes on a
    // reference of its own.
    const std::shared_ptr<MessageQueue> queue = window->queue;
    queue->post(MSG{window, message, wParam, lParam, messageTime(), {0, 0}, 0});
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window || window->destroyed.load() || !window->proc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (window->queue == threadQueue) return window->proc(window, message, wParam, lParam);
    // The message may end the owner thread (closegraph's WM_DESTROY does), which frees its queue
    // and window: the send finishes on a reference of its own.
    const std::shared_ptr<MessageQueue> queue = window->queue;
    SentMessage sent;
    sent.window = window;
    sent.message = message;
    sent.wParam = wParam;
    sent.lParam = lParam;
    if (!queue->send(sent)) {
        SetLastError(ERROR_WINDOW_THREAD_GONE);
        return 0;
    }
    return sent.result;
}

void PostQuitMessage(int exitCode) {
    MessageQueue::current()->postQuit(exitCode);
}

}  // namespace platform
