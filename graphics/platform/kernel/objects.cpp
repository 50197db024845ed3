// Events, mutexes, the waits on them, handle lifetime and the last error.
#include "objects.h"

#include <chrono>
#include <condition_variable>
#include <string>
#include <thread>

#include "process_hold.h"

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

thread_local DWORD lastError = ERROR_SUCCESS;
thread_local std::string lastErrorSentence;

// Identifies the calling thread by the address of a per-thread word: never 0, and with its low
// bits clear (Mutex keeps its own marks there).
alignas(4) thread_local char threadTag;
std::uintptr_t currentThread() {
    return reinterpret_cast<std::uintptr_t>(&threadTag);
}

}  // namespace

// A recursive mutex that remembers its owner, so that a release by a thread that does not hold
// it fails instead of corrupting the lock. One word says who holds it and whether anyone waits:
// taking a free lock nobody waits for is one compare-and-swap, and so is releasing it; every
// drawing call takes the drawing lock, so that path is kept free of system calls and locks. A
// thread that finds it held spins briefly, then marks the word and queues on a condition
// variable, and a release that finds the mark hands the lock to one of the waiters instead of
// leaving it free for whoever comes next, so the window thread's paint is never starved by a
// program drawing in a tight loop. Taking a mutex is where a thread stops while another ends the
// process.
class Mutex final : public KernelObject {
public:
    Mutex* asMutex() override { return this; }

    bool lock(DWORD milliseconds) {
        const std::uintptr_t self = currentThread();
        if (ownerOf(word_.load(std::memory_order_relaxed)) == self) {
            ++depth_;
            return true;
        }
        // Drawing calls hold the lock for a microsecond or so, and a paint that shows a page
        // straight from its memory not much longer: a short spin nearly always gets it without
        // the two thread switches that sleeping and being handed the lock cost.
        for (int spin = 0; spin < kSpins; ++spin) {
            std::uintptr_t expected = kFree;
            if (word_.load(std::memory_order_relaxed) == kFree &&
                word_.compare_exchange_strong(expected, self, std::memory_order_acquire)) {
                depth_ = 1;
                tookKernelLock();
                return true;
            }
            if (milliseconds == 0) return false;
            pause();
        }
        if (!lockAfterWaiting(self, milliseconds)) {
            parkIfProcessEnding();
            return false;
        }
        tookKernelLock();
        return true;
    }

    bool unlock() {
        const std::uintptr_t self = currentThread();
        if (ownerOf(word_.load(std::memory_order_relaxed)) != self) return false;
        if (--depth_ > 0) return true;
        std::uintptr_t expected = self;
        if (word_.compare_exchange_strong(expected, kFree, std::memory_order_release)) {
            leftKernelLock();
            return true;
        }
        // Someone waits. Once the lock is handed over, its next owner may close the last handle
        // to it (a window's thread does, right after taking its drawing lock to close); the rest
        // of this call keeps the object alive with a reference of its own.
        addRef();
        {
            std::lock_guard guard(state_);
            word_.store(waiting_ > 0 ? kHandedOver : kFree, std::memory_order_release);
            released_.notify_one();
        }
        leftKernelLock();
        release();
        return true;
    }

private:
    // The word: kFree, kHandedOver (released to the waiters only), or the owner's tag, with
    // kWaitersMark added while threads wait. Tags are word-aligned addresses: their low bits are
    // clear.
    static constexpr std::uintptr_t kFree = 0;
    static constexpr std::uintptr_t kHandedOver = 2;
    static constexpr std::uintptr_t kWaitersMark = 1;
    static constexpr int kSpins = 400;  // a few tens of microseconds

    static std::uintptr_t ownerOf(std::uintptr_t word) { return word & ~kWaitersMark; }

    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }

    // Under state_: takes the lock when it is free or handed over, keeping the mark while other
    // threads still wait; otherwise marks the owner's word so that its release wakes a waiter.
    bool takeOrMark(std::uintptr_t self) {
        std::uintptr_t seen = word_.load(std::memory_order_relaxed);
        for (;;) {
            if (seen == kFree || seen == kHandedOver) {
                const std::uintptr_t mine = waiting_ > 1 ? self | kWaitersMark : self;
                if (word_.compare_exchange_weak(seen, mine, std::memory_order_acquire)) return true;
            } else if (seen & kWaitersMark) {
                return false;
            } else if (word_.compare_exchange_weak(seen, seen | kWaitersMark,
                                                   std::memory_order_relaxed)) {
                return false;
            }
        }
    }

    bool lockAfterWaiting(std::uintptr_t self, DWORD milliseconds) {
        std::unique_lock guard(state_);
        ++waiting_;
        const auto take = [&] { return takeOrMark(self); };
        bool taken = true;
        {
            const WaitingInLayer waiting;
            if (milliseconds == INFINITE) {
                released_.wait(guard, take);
            } else {
                taken = released_.wait_for(guard, std::chrono::milliseconds(milliseconds), take);
            }
        }
        --waiting_;
        if (taken) {
            depth_ = 1;
        } else if (word_.load(std::memory_order_relaxed) == kHandedOver) {
            // A hand-over this thread gave up on goes to the next waiter, or frees the lock.
            if (waiting_ > 0)
                released_.notify_one();
            else
                word_.store(kFree, std::memory_order_release);
        }
        return taken;
    }

    std::atomic<std::uintptr_t> word_{kFree};
    int depth_ = 0;  // the owner's alone
    std::mutex state_;
    int waiting_ = 0;  // threads queued on released_; under state_
    std::condition_variable released_;
};

std::mutex& waitLock() {
    return waitState().lock;
}
void wakeWaiters() {
    waitState().changed.notify_all();
}

DWORD GetLastError() {
    return lastError;
}
void SetLastError(DWORD code) {
    lastError = code;
    lastErrorSentence.clear();
}
void SetLastErrorText(DWORD code, const char* text) {
    lastError = code;
    lastErrorSentence = text ? text : "";
}
const char* lastErrorText(DWORD code) {
    return code == lastError && !lastErrorSentence.empty() ? lastErrorSentence.c_str() : nullptr;
}

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, const char*) {
    return new Event(manualReset != FALSE, initialState != FALSE);
}

static Event* asEvent(HANDLE h) {
    return dynamic_cast<Event*>(h);
}
static Mutex* asMutex(HANDLE h) {
    return h ? h->asMutex() : nullptr;
}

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
    parkIfProcessEnding();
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
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock guard(waitLock());
    for (;;) {
        for (DWORD i = 0; i < count; ++i) {
            if (objects[i]->tryAcquire()) return WAIT_OBJECT_0 + i;
        }
        bool timedOut = false;
        {
            const WaitingInLayer waiting;
            if (milliseconds == INFINITE)
                waitState().changed.wait(guard);
            else
                timedOut =
                    waitState().changed.wait_until(guard, deadline) == std::cv_status::timeout;
        }
        // The process may be ending: the thread stops here, with the shared lock let go.
        guard.unlock();
        parkIfProcessEnding();
        guard.lock();
        if (timedOut) {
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
    parkIfProcessEnding();
    {
        const WaitingInLayer waiting;
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    parkIfProcessEnding();
}

}  // namespace platform
