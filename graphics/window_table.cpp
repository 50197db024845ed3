// The window table and the current window: every window ever opened, by number, which of them is
// current, and the lookup of a window's record that every public call starts from.
//
// A record lives as long as someone holds it: the table while the window is open, the window's
// thread while it runs, and each program thread that looked it up (a pin, kept until that thread
// looks up another window or ends). So a call that another thread's closegraph overtakes still
// reads a live record; the record is freed by whoever lets go last. What stays of a closed
// window is its slot: a few bytes per window number, which are never reused.
#include <array>
#include <utility>

#include "windowdata.h"

using namespace platform;

// The count of holders, with kClosing set once closegraph has begun: no holder is added then,
// and the last one to let go frees the record.
struct WindowSlot {
    static constexpr std::uint32_t kClosing = 1u << 31;
    WindowData* const record;
    std::atomic<std::uint32_t> state;
};

namespace {

// The table grows in chunks that never move, so a lookup reads it while a window is added.
constexpr int kChunkSlots = 1024;
constexpr int kChunks = 4096;  // room for four million window numbers
using Chunk = std::array<std::atomic<WindowSlot*>, kChunkSlots>;

std::array<std::atomic<Chunk*>, kChunks>& chunks = *new std::array<std::atomic<Chunk*>, kChunks>{};
// Serialises the changes of the table: adding and closing windows. Lookups take no lock.
std::mutex& tableLock = *new std::mutex;

WindowSlot* slotOf(int number) {
    if (number < 0 || number >= BGI__WindowCount.load(std::memory_order_acquire)) return nullptr;
    Chunk* chunk = chunks[std::size_t(number / kChunkSlots)].load(std::memory_order_acquire);
    return chunk ? (*chunk)[std::size_t(number % kChunkSlots)].load(std::memory_order_acquire)
                 : nullptr;
}

bool isOpen(const WindowSlot* slot) {
    return slot && !(slot->state.load(std::memory_order_acquire) & WindowSlot::kClosing);
}

// A new holder, unless the window is closing.
bool hold(WindowSlot* slot) {
    std::uint32_t state = slot->state.load(std::memory_order_relaxed);
    do {
        if (state & WindowSlot::kClosing) return false;
    } while (!slot->state.compare_exchange_weak(state, state + 1, std::memory_order_acquire));
    return true;
}

void destroyRecord(WindowData* data) {
    for (HANDLE handle : {data->drawMutex, data->keyEvent, data->readyEvent})
        if (handle) CloseHandle(handle);
    DeleteObject(data->clearBrush);
    DeleteObject(data->clipCopy);
    delete data;
}

void letGo(WindowSlot* slot) {
    if (slot->state.fetch_sub(1, std::memory_order_acq_rel) == WindowSlot::kClosing + 1)
        destroyRecord(slot->record);
}

// The windows this thread last looked up, newest first, with their numbers. Two, so that a call
// whose window stops being current in the middle (another thread switched) still holds it.
struct Pin {
    int number;
    WindowSlot* slot;
};
constexpr Pin kNoPin{NO_CURRENT_WINDOW, nullptr};
// Initial-exec, as a drawing call's lookup reads it: found without a call (see process_hold.h).
thread_local Pin pins[2] __attribute__((tls_model("initial-exec"))) = {kNoPin, kNoPin};

// Lets go of this thread's pins when it ends; set up by its first pin.
struct PinsRelease {
    ~PinsRelease() {
        for (Pin& pin : pins) {
            if (pin.slot) letGo(pin.slot);
            pin = kNoPin;
        }
    }
};

void dropPins(const WindowSlot* slot) {
    for (Pin& pin : pins) {
        if (pin.slot && pin.slot == slot) {
            letGo(pin.slot);
            pin = kNoPin;
        }
    }
}

[[noreturn]] void noCurrentWindow() {
    // An error ends the program with status 1, so that a shell or a makefile sees it fail.
    showerrorbox("Drawing operation was attempted when there was no current window.");
    ExitProcess(1);
}

// The lookup when the current window is not this thread's newest pin, null when the window is
// not open. A program that draws into two windows in turn finds the other one pinned already.
WindowData* pinCurrent(int number) {
    if (number == pins[1].number && isOpen(pins[1].slot)) {
        std::swap(pins[0], pins[1]);
        return pins[0].slot->record;
    }
    WindowSlot* slot = slotOf(number);
    if (!slot || !hold(slot)) return nullptr;
    static thread_local PinsRelease release;
    (void)release;
    if (pins[1].slot) letGo(pins[1].slot);
    pins[1] = pins[0];
    pins[0] = {number, slot};
    return slot->record;
}

}  // namespace

std::atomic<int> BGI__WindowCount{0};
std::atomic<int> BGI__CurrentWindow{NO_CURRENT_WINDOW};

bool BGI__IsOpenWindow(int number) {
    return isOpen(slotOf(number));
}

bool BGI__HasCurrentWindow() {
    return BGI__IsOpenWindow(BGI__CurrentWindow.load(std::memory_order_acquire));
}

WindowData* BGI__GetWindowDataPtr(HWND hwnd) {
    if (hwnd) return reinterpret_cast<WindowData*>(GetWindowLongPtrA(hwnd, GWL_USERDATA));
    WindowData* data = BGI__CurrentWindowData();
    if (!data) noCurrentWindow();
    return data;
}

WindowData* BGI__CurrentWindowData() {
    const int number = BGI__CurrentWindow.load(std::memory_order_acquire);
    const Pin& newest = pins[0];
    if (number == newest.number && newest.slot && isOpen(newest.slot)) return newest.slot->record;
    return pinCurrent(number);
}

void BGI__ReportNoCurrentWindow() {
    noCurrentWindow();
}

WindowData* BGI__PinnedWindowData() {
    return pins[0].slot ? pins[0].slot->record : nullptr;
}

WindowData* BGI__HoldCurrentOrNewestWindow() {
    WindowSlot* slot = slotOf(BGI__CurrentWindow.load(std::memory_order_acquire));
    if (slot && hold(slot)) return slot->record;
    for (int number = BGI__WindowCount.load(std::memory_order_acquire) - 1; number >= 0; --number)
        if ((slot = slotOf(number)) && hold(slot)) return slot->record;
    return nullptr;
}

void BGI__LetGoOfWindow(WindowData* data) {
    letGo(data->slot);
}

WindowSlot* BGI__NewWindowSlot(WindowData* data) {
    // Held by the table and by the window's thread.
    auto* slot = new WindowSlot{data, {2}};
    data->slot = slot;
    return slot;
}

void BGI__ReleaseWindowSlot(WindowSlot* slot) {
    letGo(slot);
}

void BGI__DiscardWindowSlot(WindowSlot* slot) {
    slot->state.fetch_or(WindowSlot::kClosing, std::memory_order_acq_rel);
    letGo(slot);
    delete slot;
}

bool BGI__IsClosing(const WindowData& data) {
    return !isOpen(data.slot);
}

int BGI__AddWindow(WindowSlot* slot) {
    std::lock_guard guard(tableLock);
    const int number = BGI__WindowCount.load(std::memory_order_relaxed);
    auto& chunk = chunks.at(std::size_t(number / kChunkSlots));
    if (!chunk.load(std::memory_order_relaxed)) chunk.store(new Chunk{}, std::memory_order_release);
    (*chunk.load(std::memory_order_relaxed))[std::size_t(number % kChunkSlots)].store(
        slot, std::memory_order_release);
    BGI__WindowCount.store(number + 1, std::memory_order_release);
    BGI__CurrentWindow.store(number, std::memory_order_release);
    return number;
}

WindowData* BGI__BeginClosing(int number) {
    std::lock_guard guard(tableLock);
    WindowSlot* slot = slotOf(number);
    if (!slot || (slot->state.fetch_or(WindowSlot::kClosing) & WindowSlot::kClosing))
        return nullptr;
    int current = number;
    BGI__CurrentWindow.compare_exchange_strong(current, NO_CURRENT_WINDOW);
    return slot->record;
}

void BGI__FinishClosing(WindowData* data) {
    WindowSlot* slot = data->slot;
    dropPins(slot);  // the closing thread's own: a program closing its windows keeps none
    letGo(slot);     // the table's
}

int getcurrentwindow() {
    return BGI__CurrentWindow.load(std::memory_order_acquire);
}

void setcurrentwindow(int window) {
    std::lock_guard guard(tableLock);
    if (isOpen(slotOf(window))) BGI__CurrentWindow.store(window, std::memory_order_release);
}
