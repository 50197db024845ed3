// Where threads stop while another thread ends the process (ExitProcess). Threads stop only at
// places they already pass often: the kernel waits and locks, and GetMessageA. A thread that
// reaches one while another thread is ending the process parks there for good and ends with the
// process; ExitProcess waits, briefly, until every other thread that uses the layer is parked,
// waiting in the layer, or outside the layer's locks. Internal to the layer.
#pragma once

#include <atomic>

namespace platform {

// The bookkeeping behind the calls below. Taking a kernel mutex (every drawing call takes one)
// runs their fast paths inline: a thread-local pointer, two plain stores and one flag read.
namespace process_hold {

// What ExitProcess needs to know of each thread that has used the layer.
struct ThreadState {
    std::atomic<int> locks{0};  // kernel mutexes held; only the thread itself changes it
    std::atomic<bool> waiting{false};
    std::atomic<bool> parked{false};
};

// Set while ExitProcess holds the other threads.
extern std::atomic<bool> holding;
// The calling thread's state once it is listed (initial-exec: found without a call; the library
// is linked at start, so its few bytes fit the static thread-local block).
extern thread_local ThreadState* listedState __attribute__((tls_model("initial-exec")));
ThreadState& listThisThread();
// Parks the calling thread for good unless it is the one ending the process.
void parkUnlessEnding();

inline ThreadState& thisThread() {
    ThreadState* state = listedState;
    return state ? *state : listThisThread();
}

}  // namespace process_hold

// Parks the calling thread for good when another thread is ending the process; returns at once
// otherwise (and always on the thread that is ending it).
inline void parkIfProcessEnding() {
    if (process_hold::holding.load(std::memory_order_acquire)) [[unlikely]]
        process_hold::parkUnlessEnding();
}

// While it lives, the calling thread is blocked in one of the layer's waits: ExitProcess need not
// wait for it, since the thread calls parkIfProcessEnding when the wait is over. The thread must
// let go of every lock it held for the wait before that call.
class WaitingInLayer {
public:
    WaitingInLayer();
    ~WaitingInLayer();
    WaitingInLayer(const WaitingInLayer&) = delete;
    WaitingInLayer& operator=(const WaitingInLayer&) = delete;
};

// The calling thread took a kernel mutex it did not hold (it then parks there if the process is
// ending), or let go of one for good. ExitProcess waits a little longer for a thread that holds
// one: it is inside a drawing call, or painting.
// A lock taken after ExitProcess set its flag parks here: the flag has long been visible by
// the time ExitProcess, after its grace for threads outside the locks, counts a thread whose
// count reads 0 as stopped; so a plain store does, with no locked instruction.
inline void tookKernelLock() {
    std::atomic<int>& locks = process_hold::thisThread().locks;
    locks.store(locks.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    parkIfProcessEnding();
}
inline void leftKernelLock() {
    std::atomic<int>& locks = process_hold::thisThread().locks;
    locks.store(locks.load(std::memory_order_relaxed) - 1, std::memory_order_release);
}

}  // namespace platform
