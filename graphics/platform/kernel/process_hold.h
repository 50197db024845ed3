// Where threads stop while another thread ends the process (ExitProcess). Threads stop only at
// places they already pass often: the kernel waits and locks, and GetMessageA. A thread that
// reaches one while another thread is ending the process parks there for good and ends with the
// process; ExitProcess waits, briefly, until every other thread that uses the layer is parked,
// waiting in the layer, or outside the layer's locks. Internal to the layer.
#pragma once

namespace platform {

// Parks the calling thread for good when another thread is ending the process; returns at once
// otherwise (and always on the thread that is ending it).
void parkIfProcessEnding();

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
void tookKernelLock();
void leftKernelLock();

}  // namespace platform
