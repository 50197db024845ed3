// Ending the process from any thread. ExitProcess first holds every other thread still, then runs
// the normal exit (stream flushing, atexit handlers, static destructors). Without the hold, a
// window thread ending the process would destroy the program's globals while the program's own
// thread is still drawing with them. Threads are held where they already stop (process_hold.h).
// A watchdog ends the process outright should the clean-up wait on a lock that a held thread
// owns.
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "kernel.h"
#include "process_hold.h"

namespace platform {
namespace process_hold {

std::atomic<bool> holding{false};
thread_local ThreadState* listedState = nullptr;

}  // namespace process_hold

namespace {

using process_hold::listedState;
using process_hold::thisThread;
using process_hold::ThreadState;

enum class Ending { no, returnFromMain, exitProcess };

// How the process has begun to end, if it has. Only ExitProcess holds the other threads: after a
// return from main they run on while the statics go, as a program's threads do.
std::atomic<Ending> ending{Ending::no};
thread_local bool endingThread = false;  // this thread called ExitProcess first

// How long ExitProcess waits for a thread outside the layer's locks to reach a place where it
// stops (one drawing in a loop gets there at its next call), and at most for one inside a
// drawing call to leave it.
constexpr auto kReachStop = std::chrono::milliseconds(50);
constexpr auto kLeaveLock = std::chrono::seconds(1);

// Never destroyed: threads come and go while the process ends.
struct Registry {
    std::mutex lock;
    std::vector<ThreadState*> threads;
    std::condition_variable never;  // what parked threads wait on
};
Registry& registry();

// A forked child has only the thread that forked: the others' entries go.
void lockForFork() {
    registry().lock.lock();
}
void unlockInParent() {
    registry().lock.unlock();
}
void keepForkingThreadOnly() {
    registry().threads.clear();
    if (listedState) registry().threads.push_back(listedState);
    registry().lock.unlock();
}

Registry& registry() {
    static Registry* const instance = [] {
        pthread_atfork(lockForFork, unlockInParent, keepForkingThreadOnly);
        return new Registry;
    }();
    return *instance;
}

// The calling thread's state, listed while the thread lives. Every kernel mutex a drawing call
// takes reads it, so the common case is one plain thread-local pointer: the object that lists
// and unlists the thread is reached only the first time.
class Listed {
public:
    Listed() {
        std::lock_guard guard(registry().lock);
        registry().threads.push_back(&state);
        listedState = &state;
    }
    ~Listed() {
        std::lock_guard guard(registry().lock);
        auto& threads = registry().threads;
        threads.erase(std::remove(threads.begin(), threads.end(), &state), threads.end());
        listedState = nullptr;
        unlisted = true;
    }
    ThreadState state;
    static thread_local bool unlisted;  // the thread's listing is already gone (thread exit)
};
thread_local bool Listed::unlisted = false;

[[noreturn]] void parkForGood() {
    thisThread().parked.store(true);
    std::unique_lock guard(registry().lock);
    for (;;) registry().never.wait(guard);
}

// Whether every other listed thread is parked, waiting in the layer, or (after kReachStop)
// outside the layer's locks.
bool othersStopped(bool reachTimePassed) {
    const ThreadState* const self = &thisThread();  // before the lock: listing takes it
    std::lock_guard guard(registry().lock);
    for (const ThreadState* thread : registry().threads) {
        if (thread == self || thread->parked.load() || thread->waiting.load()) continue;
        if (thread->locks.load() == 0 && reachTimePassed) continue;
        return false;
    }
    return true;
}

void waitForOthersToStop() {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto waited = std::chrono::steady_clock::now() - start;
        if (othersStopped(waited >= kReachStop) || waited >= kLeaveLock) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void startWatchdog(int code) {
    try {
        std::thread([code] {
            std::this_thread::sleep_for(std::chrono::seconds(5));
            _exit(code);
        }).detach();
    } catch (const std::system_error&) {
        // Without a watchdog the clean-up is skipped rather than risk waiting forever.
        std::fflush(nullptr);
        _exit(code);
    }
}

}  // namespace

namespace process_hold {

ThreadState& listThisThread() {
    // Thread-exit clean-up that runs after the listing went still takes locks; its counts go
    // to a state nobody reads.
    static ThreadState* const unlistedState = new ThreadState;
    if (Listed::unlisted) return *unlistedState;
    thread_local Listed listing;
    return listing.state;
}

void parkUnlessEnding() {
    if (!endingThread) parkForGood();
}

}  // namespace process_hold

WaitingInLayer::WaitingInLayer() {
    thisThread().waiting.store(true);
}

WaitingInLayer::~WaitingInLayer() {
    thisThread().waiting.store(false);
}

void watchForProcessExit() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit([] {
            Ending no = Ending::no;
            ending.compare_exchange_strong(no, Ending::returnFromMain);
        });
    });
}

void ExitProcess(UINT exitCode) {
    // A second thread ending the process, or one that tries while main's return is already
    // ending it, waits for that exit: two exits at once would run the clean-up twice.
    Ending no = Ending::no;
    endingThread = true;
    if (!ending.compare_exchange_strong(no, Ending::exitProcess)) {
        endingThread = false;
        parkForGood();
    }
    process_hold::holding.store(true);
    const int code = int(exitCode);
    startWatchdog(code);
    waitForOthersToStop();
    std::exit(code);
}

}  // namespace platform
