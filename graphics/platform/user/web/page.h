// What the program and the page's thread (web/page.js) share: the calls into the page, the ring
// the page writes its input into, and each window's front buffer the page presents from. The
// page's thread never waits on the program: it hands input over without a lock and shows a
// front buffer only when it wins the buffer's flag, else at the next animation frame.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform::web {

// One input event, as the page writes it; all fields are 32-bit for the page's Int32Array view.
struct PageEvent {
    enum Kind : std::int32_t {
        kKeyDown = 1,
        kKeyUp,
        kButtonDown,  // a: button (1 left, 2 middle, 3 right), b, c: client position
        kButtonUp,
        kMove,        // b, c: client position
        kWheel,       // a: turn, +120 away from the user; b, c: position in the page's viewport
        kClose,       // the window's close button
        kBlur,        // the canvas lost the keyboard
        kMenuButton,  // the window's menu button: the thread opens the menu
        kMenuChoice,  // a: the id of the menu entry chosen
    };
    std::int32_t window;  // the window's index on the page
    std::int32_t kind;
    // Keys: a, the keysym the key types; b, the keysym of the key unshifted; c, the modifiers
    // (kShift, kControl).
    std::int32_t a, b, c;
    std::uint32_t time;  // milliseconds, the page's clock
};

constexpr std::int32_t kShift = 1;
constexpr std::int32_t kControl = 4;

// The events of one window thread's windows, from the page (one writer) to the thread (one
// reader). `wake` changes whenever the page or another thread wants the reader to look again.
struct InputRing {
    static constexpr std::uint32_t kSize = 256;
    std::atomic<std::uint32_t> written{0};  // page
    std::atomic<std::uint32_t> read{0};     // window thread
    std::atomic<std::uint32_t> wake{0};
    PageEvent events[kSize];
};

// A window's picture as the page shows it: RGBA bytes, and the rectangle changed since the page
// last showed it. `state` hands the buffer over: the window thread writes it and the page reads
// it only after changing `state` from kIdle.
struct FrontBuffer {
    enum State : std::int32_t { kIdle = 0, kWriting = 1, kReading = 2 };
    std::atomic<std::int32_t> state{kIdle};
    std::int32_t changed = 0;  // left, top, right and bottom below are a rectangle to show
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t width = 0, height = 0;
    std::uint8_t* pixels = nullptr;
};

}  // namespace platform::web

extern "C" {
// Adds the window's section and canvas to the page; returns the window's index there.
int korvex_page_open(const platform::web::FrontBuffer* front, platform::web::InputRing* ring,
                     const char* title);
void korvex_page_close(int window);
// Shows the window's menu: `items` holds one entry a line, "id<TAB>text", and "-" for a separator.
void korvex_page_menu(int window, const char* items);
void korvex_page_screen_size(int* width, int* height);
// Shows the box; the page sets *closed to 1 and wakes its waiters when OK is pressed.
void korvex_page_message_box(const char* text, const char* caption, std::int32_t* closed);
}
