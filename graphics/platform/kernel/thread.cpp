// Threads as kernel objects: a thread handle becomes signalled when its function returns. The
// running thread holds a reference of its own, so the creator may close the handle at once.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "objects.h"
#include "thread_exit.h"

namespace platform {
namespace {

// A thread handle counts as signalled once its function has returned, and finished_ never goes
// back to false, so every later wait on it passes.
class Thread final : public KernelObject {
public:
    bool tryAcquire() override { return finished_; }
    bool finished_ = false;
    DWORD exitCode_ = 0;
};

// Ids start at 1 so that 0 in currentThreadId means no id yet; threads from CreateThread and other
// threads draw from this one counter.
std::atomic<DWORD> nextThreadId{1};
thread_local DWORD currentThreadId = 0;

// Never deleted, so exit hooks stay reachable during static destruction.
std::mutex& hooksLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::vector<ThreadExitHook>& hooks() {
    static auto* list = new std::vector<ThreadExitHook>;
    return *list;
}

}  // namespace

DWORD GetCurrentThreadId() {
    // A thread that CreateThread did not make gets its id the first time it asks.
    if (currentThreadId == 0) currentThreadId = nextThreadId.fetch_add(1);
    return currentThreadId;
}

HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD,
                    DWORD* threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    watchForProcessExit();
    auto* thread = new Thread;
    thread->addRef();  // the running thread's own reference
    const DWORD id = nextThreadId.fetch_add(1);
    if (threadId) *threadId = id;
    try {
        std::thread([thread, start, parameter, id] {
            currentThreadId = id;
            const DWORD code = start(parameter);
            // The hooks run before finished_ is set, so a thread woken by this handle finds their
            // clean-up already done.
            runThreadExitHooks();
            {
                std::lock_guard guard(waitLock());
                thread->finished_ = true;
                thread->exitCode_ = code;
            }
            wakeWaiters();
            thread->release();
        }).detach();
    } catch (const std::system_error& e) {
        // The thread never started, so both references go: the one it would have dropped, and the
        // caller's.
        thread->release();
        thread->release();
        SetLastError(DWORD(e.code().value()));
        return nullptr;
    }
    return thread;
}

BOOL GetExitCodeThread(HANDLE h, DWORD* exitCode) {
    auto* thread = dynamic_cast<Thread*>(h);
    if (!thread || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(waitLock());
    *exitCode = thread->finished_ ? thread->exitCode_ : 259;  // 259: still running
    return TRUE;
}

void addThreadExitHook(ThreadExitHook hook) {
    std::lock_guard guard(hooksLock());
    hooks().push_back(hook);
}

void runThreadExitHooks() {
    std::vector<ThreadExitHook> copy;
    {
        std::lock_guard guard(hooksLock());
        // The hooks run on a copy, outside hooksLock, so a hook that calls addThreadExitHook does
        // not deadlock.
        copy = hooks();
    }
    for (ThreadExitHook hook : copy) hook();
}

}  // namespace platform
