// The system calls that old programs make without including anything for them (graphics.h's
// "old programs" block): sleeping, the tick count, key state, the screen size, the message box
// and itoa. Each answers through the platform layer or the C library; key state is what the
// current window's thread recorded from its key-down and key-up messages.
//
// The rest of the library skips that block, because its platform layer has calls of the same
// names; this file defines them, so it takes the block and names the platform's calls in full.
#undef KORVEX_BUILDING_LIBRARY
#include <ctime>

#include "graphics.h"
#include "scripted_input.h"
#include "windowdata.h"

namespace {

// The current window's record of a key, or null when no window is open (key state then reads as
// 0, as for a key that was never pressed, instead of ending the program as drawing calls do).
// Asking is a look at the keyboard: in a scripted run the script's next key is typed when due.
std::atomic<std::uint8_t>* keyStateOf(int virtualKey) {
    WindowData* data = BGI__CurrentWindowData();
    if (data && inputIsScripted()) lookAtScriptedKeyboard(*data, scriptedEventsHandled());
    if (!data || virtualKey <= 0 || virtualKey >= int(std::size(data->keyStates))) return nullptr;
    return &data->keyStates[virtualKey];
}

short keyStateWord(std::uint8_t state, std::uint8_t lowBit) {
    return short(((state & kKeyDown) ? 0x8000 : 0) | ((state & lowBit) ? 1 : 0));
}

}  // namespace

void Sleep(unsigned int milliseconds) {
    platform::Sleep(milliseconds);
}

unsigned int GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<unsigned int>(static_cast<unsigned long long>(now.tv_sec) * 1000u +
                                     static_cast<unsigned long long>(now.tv_nsec) / 1000000u);
}

short GetKeyState(int virtualKey) {
    const auto* state = keyStateOf(virtualKey);
    return state ? keyStateWord(state->load(), kKeyToggled) : 0;
}

short GetAsyncKeyState(int virtualKey) {
    auto* state = keyStateOf(virtualKey);
    // Taking the pressed-since bit clears it, so each press is reported to one call.
    return state ? keyStateWord(state->fetch_and(std::uint8_t(~kKeyPressedSince)), kKeyPressedSince)
                 : 0;
}

int GetSystemMetrics(int index) {
    return platform::GetSystemMetrics(index);
}

int MessageBoxA(HWND hwnd, const char* text, const char* caption, unsigned int type) {
    return platform::MessageBoxA(hwnd, text, caption, type);
}

char* itoa(int value, char* buffer, int radix) {
    if (!buffer) return buffer;
    char* out = buffer;
    if (radix < 2 || radix > 36) {
        *out = '\0';
        return buffer;
    }
    unsigned int magnitude = static_cast<unsigned int>(value);
    if (radix == 10 && value < 0) {
        *out++ = '-';
        magnitude = 0u - magnitude;
    }
    char reversed[sizeof(unsigned int) * CHAR_BIT];
    int count = 0;
    do {
        reversed[count++] = "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % unsigned(radix)];
        magnitude /= unsigned(radix);
    } while (magnitude != 0);
    while (count > 0) *out++ = reversed[--count];
    *out = '\0';
    return buffer;
}
