// getch and kbhit: the key codes the current window's thread has queued and, with a scripted
// keyboard (KORVEX_KEYS), the script's next key, typed when the program asks for one.
#include "scripted_keys.h"
#include "windowdata.h"

using namespace platform;

namespace {

// How long kbhit waits for a scripted key to come through the window thread: at most
// kScriptedKeyPolls looks, kScriptedKeyPollMs apart.
constexpr int kScriptedKeyPolls = 100;
constexpr DWORD kScriptedKeyPollMs = 10;

}  // namespace

// A window that another thread closes while this one waits for its keys: the wake-up is passed
// on to any other thread waiting, and the call reports that there is no current window.
static void stopIfClosing(WindowData& data) {
    if (!BGI__IsClosing(data)) return;
    SetEvent(data.keyEvent);
    BGI__ReportNoCurrentWindow();
}

// The key queue is filled by the window thread; a wake-up may come for codes another call has
// already taken, so getch looks again after every wait and returns only a queued code. With a
// scripted keyboard an empty queue gets the script's next key (or the close that ends it).
int getch() {
    WindowData* data = BGI__GetWindowDataPtr();
    for (;;) {
        {
            std::lock_guard guard(data->keyLock);
            if (!data->keyQueue.empty()) {
                const char code = data->keyQueue.front();
                data->keyQueue.pop_front();
                return static_cast<signed char>(code);
            }
        }
        stopIfClosing(*data);
        if (keysAreScripted()) typeNextScriptedKey(*data);
        WaitForSingleObject(data->keyEvent, INFINITE);
    }
}

int kbhit() {
    WindowData* data = BGI__GetWindowDataPtr();
    auto queued = [data] {
        std::lock_guard guard(data->keyLock);
        return !data->keyQueue.empty();
    };
    if (queued()) return 1;
    // A scripted key is typed the moment the program looks for one; it reaches the queue
    // through the window thread, so kbhit waits for it briefly.
    if (!keysAreScripted() || !typeNextScriptedKey(*data)) return 0;
    for (int wait = 0; wait < kScriptedKeyPolls && !queued(); ++wait) {
        WaitForSingleObject(data->keyEvent, kScriptedKeyPollMs);
        stopIfClosing(*data);
    }
    return queued() ? 1 : 0;
}
