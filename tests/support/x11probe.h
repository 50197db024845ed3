// A test's own view of the X server: finding a window by its title, typing keys through XTest,
// and reading back what the window shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

// A rectangle of a window's picture, 0x00RRGGBB row by row.
struct Picture {
    int left = 0, top = 0, width = 0, height = 0;  // in the window's coordinates
    std::vector<std::uint32_t> pixels;

    // The pixel at window coordinates (x, y); 0xFFFFFFFF outside the rectangle.
    std::uint32_t at(int x, int y) const;
    // Writes the picture as a binary PPM, for a person to look at when a test fails.
    bool writePpm(const std::string& path) const;
};

class X11Probe {
public:
    X11Probe();  // opens $DISPLAY; fails the test when there is none
    ~X11Probe();
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    Display* display() const { return display_; }

    // The top-level window with this title, waiting up to three seconds; 0 when none appears.
    unsigned long findWindow(const std::string& title, int waitMs = 3000);
    bool isViewable(unsigned long window);
    // Waits until the window has the keyboard focus; false after `waitMs`.
    bool waitForFocus(unsigned long window, int waitMs = 3000);
    void size(unsigned long window, int* width, int* height);

    // Presses and releases the key that types `keysym` (with Shift when `shift`). A keysym that
    // no key has yet is mapped onto a spare key code first.
    void tap(unsigned long keysym, bool shift = false);
    // Presses and releases each key in turn and sends them all at once, so that they arrive
    // together as a fast typist's keys do.
    void tapAll(const std::vector<unsigned long>& keysyms);

    // Moves the pointer to (x, y) of the window, as a hand on the mouse does.
    void moveTo(unsigned long window, int x, int y);
    // Moves the pointer to (x, y) of the window and presses and releases the button (1 left,
    // 2 middle, 3 right, 4 and 5 the wheel's two turns).
    void click(unsigned long window, int x, int y, unsigned button);

    // The pixel at (x, y) of the window, 0x00RRGGBB.
    std::uint32_t pixel(unsigned long window, int x, int y);
    // A rectangle of the window in one read; empty when it cannot be read.
    Picture picture(unsigned long window, int x, int y, int width, int height);
    // Waits until the pixel has the colour; false after `waitMs`.
    bool waitForPixel(unsigned long window, int x, int y, std::uint32_t rgb, int waitMs = 3000);

    // Asks the window to close as a window manager's close button does.
    void requestClose(unsigned long window);

private:
    unsigned char keycodeFor(unsigned long keysym);
    Display* display_ = nullptr;
};
