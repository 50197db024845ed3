// getch and kbhit: the key codes the current window's thread has queued and, in a scripted run
// (KORVEX_KEYS), the script's next key, typed when the program looks for one.
#include "scripted_input.h"
#include "windowdata.h"

using namespace platform;

namespace {

// How long a scripted key may take to come through the window thread: at most
// kScriptedKeyPolls looks, kScriptedKeyPollMs apart.
constexpr int kScriptedKeyPolls = 100;
constexpr DWORD kScriptedKeyPollMs = 10;

bool queued(WindowData& data) {
    std::lock_guard guard(data.keyLock);
    return !data.keyQueue.empty();
}

}  // namespace

// A window that another thread closes while this one waits for its keys: the wake-up is passed
// on to any other thread waiting, and the call reports that there is no current window.
static void stopIfClosing(WindowData& data) {
    if (!BGI__IsClosing(data)) return;
    SetEvent(data.keyEvent);
    BGI__ReportNoCurrentWindow();
}

// The script's next key, when it is due: typed, and waited for until it comes through the
// window thread, so that the program sees it at this look and the script goes on one key per
// look. Otherwise how long to wait before looking again.
static KeyboardLook typeScriptedKey(WindowData& data, long handled) {
    const KeyboardLook look = lookAtScriptedKeyboard(data, handled);
    if (!look.typed) return look;
    for (int wait = 0; wait < kScriptedKeyPolls && !queued(data); ++wait) {
        WaitForSingleObject(data.keyEvent, kScriptedKeyPollMs);
        stopIfClosing(data);
    }
    return {queued(data), 0};
}

// The key queue is filled by the window thread; a wake-up may come for codes another call has
// already taken, so getch looks again after every wait and returns only a queued code.
int getch() {
    WindowData* data = BGI__GetWindowDataPtr();
    for (;;) {
        const long handled = scriptedEventsHandled();
        {
            std::lock_guard guard(data->keyLock);
            if (!data->keyQueue.empty()) {
                const char code = data->keyQueue.front();
                data->keyQueue.pop_front();
                return static_cast<signed char>(code);
            }
        }
        stopIfClosing(*data);
        const DWORD wait = inputIsScripted() ? typeScriptedKey(*data, handled).waitMs : INFINITE;
        WaitForSingleObject(data->keyEvent, wait);
    }
}

int kbhit() {
    WindowData* data = BGI__GetWindowDataPtr();
    const long handled = scriptedEventsHandled();
    if (queued(*data)) return 1;
    return inputIsScripted() && typeScriptedKey(*data, handled).typed ? 1 : 0;
}
