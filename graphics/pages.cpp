// The four pages of the current window: the one drawing goes to (the active page), the one the
// window shows (the visual page), and swapping the two for double buffering.
#include <chrono>

#include "windowdata.h"

using namespace platform;

namespace {

// How long a flip waits for the window thread to take the frame flipped to before: a paint
// normally takes it at once, and one refresh interval is the most a frame is held back for.
constexpr auto kFrameWait = std::chrono::milliseconds(17);

// Waits until the window thread has taken its picture of every frame flipped to, at most
// kFrameWait, so that a frame reaches the screen before its page is drawn over. Without the
// drawing lock, which the paint may need. When a wait runs out, the window thread is busy with
// something else (a dialog it shows, a mouse handler of the program's): later flips do not wait
// until it has taken a frame again, so the program's animation goes on at its own pace.
void waitForFrameTaken(WindowData& data) {
    const long flipped = data.framesFlipped;
    if (data.framesTaken >= flipped || data.framesTaken < data.frameWaitGaveUpAt) return;
    std::unique_lock guard(data.frameLock);
    if (!data.frameTaken.wait_for(guard, kFrameWait, [&] { return data.framesTaken >= flipped; }))
        data.frameWaitGaveUpAt = flipped;
}

// Shows `visible` as a new frame, drawing next on `draw` (the active page stays when `draw` is
// negative). The pages change under the drawing lock, so a page becomes visible only between
// drawing calls and the window thread may then show it without that lock (window_thread.cpp);
// the lock also keeps the window thread from clearing the window as it destroys it meanwhile.
// While a frame is on a page other than the active one, the flip first waits for it to be taken.
void showFrame(WindowData& data, int visible, int draw) {
    // A flip from the window thread itself (a mouse handler's) cannot wait for its own paint.
    if (data.visiblePage != data.drawPage && GetCurrentThreadId() != data.threadId)
        waitForFrameTaken(data);
    const bool locked = WaitForSingleObject(data.drawMutex, kDrawLockWaitMs) == WAIT_OBJECT_0;
    data.visiblePage = visible;
    if (draw >= 0) data.drawPage = draw;
    if (!locked) return;
    if (data.window) {
        ++data.framesFlipped;  // before the request: the paint it brings counts the frame
        InvalidateFrame(data.window);
    }
    ReleaseMutex(data.drawMutex);
}

}  // namespace

int getactivepage() {
    return BGI__GetWindowDataPtr()->drawPage;
}

int getvisualpage() {
    return BGI__GetWindowDataPtr()->visiblePage;
}

void setactivepage(int page) {
    WindowData* data = BGI__GetWindowDataPtr();
    if (page >= 0 && page < kPages) data->drawPage = page;
}

void setvisualpage(int page) {
    WindowData* data = BGI__GetWindowDataPtr();
    if (page >= 0 && page < kPages) showFrame(*data, page, -1);
}

void swapbuffers() {
    WindowData* data = BGI__GetWindowDataPtr();
    const int shown = data->drawPage == 0 ? 0 : 1;
    showFrame(*data, shown, 1 - shown);
}
