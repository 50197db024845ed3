// The mouse calls: what the current window's thread recorded of the mouse messages (one queue
// per kind, the last position of any kind) and the per-kind queueing rule and handlers it uses.
// The window thread writes all of these under the window's mouse lock, so every call here takes
// that lock too. In a scripted run each of these looks may be the one that ends the run.
#include <mutex>

#include "scripted_input.h"
#include "windowdata.h"

namespace {

constexpr int kFirstMouseKind = platform::WM_MOUSEFIRST;

// The queue index of a mouse kind, or -1 for a number that is not a mouse message. Compared
// before subtracting, so that no kind overflows.
int kindIndex(int kind) {
    if (kind < kFirstMouseKind || kind >= kFirstMouseKind + kMouseKinds) return -1;
    return kind - kFirstMouseKind;
}

// A look that found nothing new: in a scripted run, where the run may end.
void lookedAtMouse(WindowData& data, long handled) {
    if (inputIsScripted()) lookAtScriptedMouse(data, handled);
}

}  // namespace

bool ismouseclick(int kind) {
    const int index = kindIndex(kind);
    if (index < 0) return false;  // not a mouse kind: nothing was ever recorded for it
    WindowData* data = BGI__GetWindowDataPtr();
    const long handled = scriptedEventsHandled();
    bool found;
    {
        std::lock_guard guard(data->mouseLock);
        found = !data->mouseQueues[index].empty();
    }
    if (!found) lookedAtMouse(*data, handled);
    return found;
}

void getmouseclick(int kind, int* x, int* y) {
    int foundX = -1, foundY = -1;
    const int index = kindIndex(kind);
    // Not a mouse kind: answered as an empty queue, (-1, -1).
    if (index >= 0) {
        WindowData* data = BGI__GetWindowDataPtr();
        const long handled = scriptedEventsHandled();
        bool found = false;
        {
            std::lock_guard guard(data->mouseLock);
            auto& queue = data->mouseQueues[index];
            if (!queue.empty()) {
                found = true;
                foundX = queue.front().x;
                foundY = queue.front().y;
                queue.pop_front();
            }
        }
        if (!found) lookedAtMouse(*data, handled);
    }
    if (x) *x = foundX;
    if (y) *y = foundY;
}

void clearmouseclick(int kind) {
    const int index = kindIndex(kind);
    if (index < 0) return;  // not a mouse kind: there is no queue to empty
    WindowData* data = BGI__GetWindowDataPtr();
    std::lock_guard guard(data->mouseLock);
    data->mouseQueues[index].clear();
}

int mousex(void) {
    WindowData* data = BGI__GetWindowDataPtr();
    lookedAtMouse(*data, scriptedEventsHandled());
    std::lock_guard guard(data->mouseLock);
    return data->mousePos.x;
}

int mousey(void) {
    WindowData* data = BGI__GetWindowDataPtr();
    lookedAtMouse(*data, scriptedEventsHandled());
    std::lock_guard guard(data->mouseLock);
    return data->mousePos.y;
}

void registermousehandler(int kind, void (*handler)(int x, int y)) {
    const int index = kindIndex(kind);
    if (index < 0) return;  // not a mouse kind: no message would ever call the handler
    WindowData* data = BGI__GetWindowDataPtr();
    std::lock_guard guard(data->mouseLock);
    data->mouseHandlers[index] = handler;
}

void setmousequeuestatus(int kind, bool keepAll) {
    const int index = kindIndex(kind);
    if (index < 0) return;  // not a mouse kind: there is no queue to set
    WindowData* data = BGI__GetWindowDataPtr();
    std::lock_guard guard(data->mouseLock);
    data->mouseKeepAll[index] = keepAll;
}
