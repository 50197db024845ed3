// Input put into a window by hand: messages posted as the window system's input is.
#include "injected_input.h"

#include "window.h"

namespace platform::input {
namespace {

// Repeat count 1; a repeat also has the previous-state bit, a key-up the transition bit too.
constexpr LPARAM kPressBits = 1;
constexpr LPARAM kRepeatBits = 0x40000001;
constexpr LPARAM kReleaseBits = LPARAM(0xC0000001u);

void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, BYTE typed = 0) {
    if (!live(window)) return;
    // The message may end the owner thread, which frees its queue: the post finishes on a
    // reference of its own.
    const std::shared_ptr<MessageQueue> queue = window->queue;
    queue->post(MSG{window, message, wParam, lParam, messageTime(), {0, 0}, typed});
}

}  // namespace

void keyDown(HWND window, UINT virtualKey, BYTE typed, bool repeat) {
    post(window, WM_KEYDOWN, virtualKey, repeat ? kRepeatBits : kPressBits, typed);
}

void keyUp(HWND window, UINT virtualKey) {
    post(window, WM_KEYUP, virtualKey, kReleaseBits);
}

void mouse(HWND window, UINT message, int x, int y, WPARAM wParam) {
    post(window, message, wParam, MAKELPARAM(x, y));
}

void requestClose(HWND window) {
    post(window, WM_CLOSE, 0, 0);
}

}  // namespace platform::input
