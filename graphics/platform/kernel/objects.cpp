// Events, mutexes, the waits on them and handle lifetime.
#include "objects.h"

#include <chrono>
#include <condition_variable>
#include <thread>

namespace platform {
namespace {

struct WaitState {
    std::mutex lock;
    std::condition_variable changed;
};

// Never destroyed: a process may exit from a window thread while another thread still waits.
WaitState& waitState() {
    static WaitState* state = new WaitState;
    return *state;
}

class Event final : public KernelObject {
public:
    Event(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}
    bool tryAcquire() override {
        if (!signalled_) return false;
        if (!manualReset_) signalled_ = false;
        return true;
    }
    bool manualReset_;
    bool signalled_;
};

// A recursive mutex that remembers its owner, so that a release by a thread that does not hold
// it fails instead of corrupting the lock. Built on a plain mutex and a condition variable
// rather than std::timed_mutex, whose timed wait the thread sanitizer cannot follow.
class Mutex final : public KernelObject {
public:
    bool lock(DWORD milliseconds) {
        const auto self = std::this_thread::get_id();
        std::unique_lock guard(state_);
        if (owner_ == self) {
            ++depth_;
            return true;
        }
        const auto free = [&] { return owner_ == std::thread::id(); };
        if (free()) {
            // The common case takes no clock reading for a deadline it will not need.
        } else if (milliseconds == INFINITE) {
            released_.wait(guard, free);
        } else if (!released_.wait_for(guard, std::chrono::milliseconds(milliseconds), free)) {
            return false;
        }
        owner_ = self;
        depth_ = 1;
        return true;
    }
    bool unlock() {
        {
            std::lock_guard guard(state_);
            if (owner_ != std::this_thread::get_id()) return false;
            if (--depth_ > 0) return true;
            owner_ = std::thread::id();
        }
        released_.notify_one();
        return true;
    }

private:
    std::mutex state_;
    std::condition_variable released_;
    std::thread::id owner_;
    int depth_ = 0;
};

thread_local DWORD lastError = ERROR_SUCCESS;

}  // namespace

std::mutex& waitLock() { return waitState().lock; }
void wakeWaiters() { waitState().changed.notify_all(); }

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, const char*) {
    return new Event(manualReset != FALSE, initialState != FALSE);
}

static Event* asEvent(HANDLE h) { return dynamic_cast<Event*>(h); }
static Mutex* asMutex(HANDLE h) { return dynamic_cast<Mutex*>(h); }

BOOL SetEvent(HANDLE h) {
    Event* event = asEvent(h);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard guard(waitLock());
        event->signalled_ = true;
    }
    wakeWaiters();
    return TRUE;
}

BOOL ResetEvent(HANDLE h) {
    Event* event = asEvent(h);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(waitLock());
    event->signalled_ = false;
    return TRUE;
}

HANDLE CreateMutexA(void*, BOOL initialOwner, const char*) {
    auto* mutex = new Mutex;
    if (initialOwner) mutex->lock(INFINITE);
    return mutex;
}

BOOL ReleaseMutex(HANDLE h) {
    Mutex* mutex = asMutex(h);
    if (!mutex || !mutex->unlock()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds) {
    if (Mutex* mutex = asMutex(h)) return mutex->lock(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    return WaitForMultipleObjects(1, &h, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || !objects || waitAll) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    for (DWORD i = 0; i < count; ++i) {
        if (!objects[i] || asMutex(objects[i])) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock guard(waitLock());
    for (;;) {
        for (DWORD i = 0; i < count; ++i) {
            if (objects[i]->tryAcquire()) return WAIT_OBJECT_0 + i;
        }
        if (milliseconds == INFINITE) {
            waitState().changed.wait(guard);
        } else if (waitState().changed.wait_until(guard, deadline) == std::cv_status::timeout) {
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->tryAcquire()) return WAIT_OBJECT_0 + i;
            }
            return WAIT_TIMEOUT;
        }
    }
}

BOOL CloseHandle(HANDLE h) {
    if (!h || h == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    h->release();
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
