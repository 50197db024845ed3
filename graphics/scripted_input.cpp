// The player of KORVEX_KEYS: one per process, clocked from the first window's opening. Typed keys
// wait for the program to look at the keyboard; every other event happens at its time, from the
// script's own thread, whether the program looks or not, as real hardware's input would.
#include "scripted_input.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "input_script.h"
#include "platform/user/injected_input.h"
#include "snapshot.h"

using namespace platform;
using Kind = ScriptEvent::Kind;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// A held key repeats as the system's keyboard does: first 500 ms after the press, then about 30
// times a second.
constexpr milliseconds kFirstRepeat{500};
constexpr milliseconds kRepeatEvery{33};

// An event taken from the script, with what it needs of the player's state.
struct Action {
    ScriptEvent event;
    bool repeat = false;     // a held key's repeat
    bool moveFirst = false;  // a click away from the pointer: the pointer moves there first
    bool marked = false;     // posted with a kScriptedEventHandled mark after it
};

struct Player {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<ScriptEvent> events;
    std::size_t next = 0;
    Clock::time_point lastEvent;  // when the previous event happened, or the clock started
    milliseconds endAfter{0};     // KORVEX_END_AFTER
    bool ended = false;
    // The held key that repeats: the last one pressed, until it is released or another key is.
    std::optional<ScriptEvent> repeating;
    Clock::time_point nextRepeat;
    int pointerX = 0, pointerY = 0;

    // Events taken from the script with a mark, and the marks the window thread has handled
    // (read without the lock by scriptedEventsHandled).
    long marked = 0;
    std::atomic<long> handled{0};

    bool usedUp() const { return next == events.size(); }
    // Used up, and every event handled: the program can have seen them all.
    bool settled() const { return usedUp() && handled == marked; }
    // When the next event is due: a pause its length after the previous event, any other at once.
    Clock::time_point nextDue() const {
        const ScriptEvent& event = events[next];
        return lastEvent + milliseconds(event.kind == Kind::pause ? event.milliseconds : 0);
    }
    Clock::time_point endDue() const { return lastEvent + endAfter; }
};

milliseconds endAfterFromEnvironment() {
    const char* text = std::getenv("KORVEX_END_AFTER");
    if (!text || !*text) return milliseconds(0);
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end || value < 0) {
        std::fprintf(stderr, "Korvex: KORVEX_END_AFTER is not a number of milliseconds: %s.\n",
                     text);
        return milliseconds(0);
    }
    return milliseconds(value);
}

Player& player() {
    static Player* loaded = [] {
        auto* p = new Player;  // never destroyed: the program may look during the exit
        const char* text = std::getenv("KORVEX_KEYS");
        std::string error;
        if (auto events = parseInputScript(text ? text : "", &error)) {
            p->events = std::move(*events);
        } else {
            std::fprintf(stderr, "Korvex: KORVEX_KEYS: %s; no keys are typed.\n", error.c_str());
        }
        p->endAfter = endAfterFromEnvironment();
        return p;
    }();
    return *loaded;
}

// Takes the next event as happening now.
Action take(Player& p, Clock::time_point now) {
    Action action{p.events[p.next++]};
    p.lastEvent = now;
    ScriptEvent& event = action.event;
    action.marked = event.kind != Kind::snapshot && event.kind != Kind::pause;
    if (action.marked) ++p.marked;
    switch (event.kind) {
        case Kind::type:
            p.repeating.reset();  // another key stops a held one's repeat
            break;
        case Kind::keyDown:
            p.repeating = event;
            p.nextRepeat = now + kFirstRepeat;
            break;
        case Kind::keyUp:
            if (p.repeating && p.repeating->virtualKey == event.virtualKey &&
                p.repeating->typed == event.typed)
                p.repeating.reset();
            break;
        case Kind::move:
        case Kind::click:
        case Kind::doubleClick:
            action.moveFirst = event.x != p.pointerX || event.y != p.pointerY;
            p.pointerX = event.x;
            p.pointerY = event.y;
            break;
        case Kind::wheel:
            event.x = p.pointerX;
            event.y = p.pointerY;
            break;
        case Kind::pause:
        case Kind::snapshot:
            break;
    }
    p.changed.notify_all();
    return action;
}

// Posts to the window under its drawing lock, which its thread takes to let go of the window;
// false when there was no window to post to.
template <typename Post>
bool postTo(WindowData& data, Post post) {
    if (WaitForSingleObject(data.drawMutex, kDrawLockWaitMs) != WAIT_OBJECT_0) return false;
    const bool posted = data.window != nullptr;
    if (posted) post(data.window);
    ReleaseMutex(data.drawMutex);
    return posted;
}

void click(HWND window, const Action& action) {
    const ScriptEvent& e = action.event;
    const bool right = e.kind == Kind::click && e.rightButton;
    const UINT down = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    const UINT up = right ? WM_RBUTTONUP : WM_LBUTTONUP;
    if (action.moveFirst) input::mouse(window, WM_MOUSEMOVE, e.x, e.y);
    input::mouse(window, down, e.x, e.y);
    input::mouse(window, up, e.x, e.y);
    // The second press of a double click comes as its own message, as the system sends it.
    if (e.kind == Kind::doubleClick) {
        input::mouse(window, WM_LBUTTONDBLCLK, e.x, e.y);
        input::mouse(window, up, e.x, e.y);
    }
}

void perform(const Action& action, WindowData& data) {
    const ScriptEvent& e = action.event;
    switch (e.kind) {
        case Kind::type:
            postTo(data, [&](HWND window) {
                input::keyDown(window, e.virtualKey, e.typed);
                if (e.virtualKey) input::keyUp(window, e.virtualKey);
            });
            break;
        case Kind::keyDown:
            postTo(data, [&](HWND w) { input::keyDown(w, e.virtualKey, e.typed, action.repeat); });
            break;
        case Kind::keyUp:
            postTo(data, [&](HWND window) { input::keyUp(window, e.virtualKey); });
            break;
        case Kind::move:
            postTo(data, [&](HWND window) { input::mouse(window, WM_MOUSEMOVE, e.x, e.y); });
            break;
        case Kind::click:
        case Kind::doubleClick:
            postTo(data, [&](HWND window) { click(window, action); });
            break;
        case Kind::wheel:
            postTo(data, [&](HWND window) {
                input::mouse(window, WM_MOUSEWHEEL, e.x, e.y, WPARAM(WORD(e.wheelDelta)) << 16);
            });
            break;
        case Kind::snapshot:
            writeSnapshot(e.file.c_str(), data);
            break;
        case Kind::pause:
            break;
    }
    // The mark follows the event's messages through the window's queue; an event that found no
    // window to go to is handled as far as it ever will be.
    if (action.marked &&
        !postTo(data, [](HWND window) { PostMessageA(window, kScriptedEventHandled, 0, 0); }))
        scriptedEventHandled();
    // A getch waiting for the script's next key looks again; a typed key wakes it as it comes
    // through the window thread.
    if (e.kind != Kind::type) SetEvent(data.keyEvent);
}

// The end of the run: the picture, then the close a user would make. A window that does not end
// the program when closed ends it here, with a note: no input can come any more.
void endRun(WindowData& data) {
    writeEndSnapshot(data);
    if (!data.closeExits.load()) {
        std::fputs("Korvex: the keys of KORVEX_KEYS are used up; ending.\n", stderr);
        std::fflush(stderr);
        ExitProcess(0);
    }
    postTo(data, [](HWND window) { input::requestClose(window); });
}

// The script's thread: repeats of the held key, the events other than typed keys at their time,
// and, with KORVEX_END_AFTER set, the end when the program does not look for it. It holds the
// current window only while it acts on it, so a window closed after the script is done goes.
void play(Player& p) {
    std::unique_lock guard(p.lock);
    while (!p.ended) {
        const Clock::time_point now = Clock::now();
        std::optional<Action> action;
        std::optional<Clock::time_point> wake;
        auto wakeAt = [&](Clock::time_point at) { wake = wake ? std::min(*wake, at) : at; };
        if (p.repeating && p.nextRepeat <= now) {
            action = Action{*p.repeating, true};
            p.nextRepeat += kRepeatEvery;
        } else if (p.repeating) {
            wakeAt(p.nextRepeat);
        }
        if (!action && !p.usedUp() && p.events[p.next].kind != Kind::type) {
            if (p.nextDue() <= now)
                action = take(p, now);
            else
                wakeAt(p.nextDue());
        }
        if (!action && p.settled() && p.endAfter.count() > 0) {
            if (p.endDue() <= now) {
                p.ended = true;
                guard.unlock();
                if (WindowData* data = BGI__HoldCurrentOrNewestWindow()) {
                    endRun(*data);
                    BGI__LetGoOfWindow(data);
                }
                return;
            }
            wakeAt(p.endDue());
        }
        if (action) {
            guard.unlock();
            if (WindowData* data = BGI__HoldCurrentOrNewestWindow()) {
                perform(*action, *data);
                BGI__LetGoOfWindow(data);
            }
            guard.lock();
        } else if (wake) {
            p.changed.wait_until(guard, *wake);
        } else {
            p.changed.wait(guard);
        }
    }
}

// Ends the run when the script is used up, every event handled before the look began (`handled`,
// from scriptedEventsHandled) and KORVEX_END_AFTER passed; otherwise the milliseconds until it
// will have, or until the next event. An event handled while the program looked may be what
// the look missed: the next look decides.
DWORD endOrWait(Player& p, std::unique_lock<std::mutex>& guard, WindowData& data, long handled) {
    const Clock::time_point now = Clock::now();
    if (!p.usedUp()) {
        const auto wait = std::chrono::ceil<milliseconds>(p.nextDue() - now).count();
        return DWORD(std::max<long long>(wait, 1));
    }
    if (!p.settled() || p.handled != handled) return 1;
    if (p.endDue() > now) return DWORD(std::chrono::ceil<milliseconds>(p.endDue() - now).count());
    p.ended = true;
    guard.unlock();
    endRun(data);
    return INFINITE;
}

}  // namespace

void scriptedEventHandled() {
    Player& p = player();
    {
        std::lock_guard guard(p.lock);
        ++p.handled;
    }
    p.changed.notify_all();
}

bool inputIsScripted() {
    static const bool scripted = std::getenv("KORVEX_KEYS") != nullptr;
    return scripted;
}

void startScriptedInput() {
    if (!inputIsScripted()) return;
    static std::once_flag started;
    std::call_once(started, [] {
        Player& p = player();
        {
            std::lock_guard guard(p.lock);
            p.lastEvent = Clock::now();
        }
        std::thread(play, std::ref(p)).detach();
    });
}

long scriptedEventsHandled() {
    return inputIsScripted() ? player().handled.load() : 0;
}

KeyboardLook lookAtScriptedKeyboard(WindowData& data, long handled) {
    startScriptedInput();
    Player& p = player();
    std::unique_lock guard(p.lock);
    if (p.ended) return {false, INFINITE};
    if (!p.usedUp() && p.events[p.next].kind == Kind::type) {
        const Action action = take(p, Clock::now());
        guard.unlock();
        perform(action, data);
        return {true, INFINITE};
    }
    return {false, endOrWait(p, guard, data, handled)};
}

void lookAtScriptedMouse(WindowData& data, long handled) {
    startScriptedInput();
    Player& p = player();
    std::unique_lock guard(p.lock);
    if (!p.ended && p.usedUp()) endOrWait(p, guard, data, handled);
}
