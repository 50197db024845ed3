// The kernel object classes behind HANDLE. Internal to the kernel folder.
#pragma once

#include <atomic>
#include <mutex>

#include "kernel.h"

namespace platform {

class Mutex;

class KernelObject {
public:
    virtual ~KernelObject() = default;
    void addRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    // Called with the shared wait lock held: true when the object is signalled, consuming the
    // signal where the object resets itself (auto-reset events).
    virtual bool tryAcquire() { return false; }
    // The object as a mutex, or null; cheaper than a dynamic_cast on every lock.
    virtual Mutex* asMutex() { return nullptr; }

private:
    std::atomic<int> refs_{1};
};

// A file handle's object: the descriptor, closed with the last reference.
class File : public KernelObject {
public:
    explicit File(int fd) : fd(fd) {}
    ~File() override;
    const int fd;
};

// Every state change of an event or thread happens under this lock and wakes all waiters, so a
// wait on several objects needs no per-object bookkeeping.
std::mutex& waitLock();
void wakeWaiters();

// The sentence given with SetLastErrorText, when `code` is still the calling thread's last
// error; null otherwise.
const char* lastErrorText(DWORD code);

}  // namespace platform
