// The mouse as every window system turns it into messages: each button's messages, the client
// area test, the buttons followed out of it, and the double-click rule. Buttons are numbered 1
// (left), 2 (middle) and 3 (right), as X and the page both number them.
#pragma once

#include <cstdint>

#include "window.h"

namespace platform {

struct ButtonMessages {
    UINT down, up, doubleClick;
};

// Null for any other button.
const ButtonMessages* buttonMessages(unsigned button);

bool inClient(const Window& window, int x, int y);

// A window's mouse in its client area: the buttons pressed there and not yet released, which are
// followed until they are released wherever that is, and the last press, so that a quick second
// one near it becomes a double click. Positions are in client coordinates; buttons those that
// buttonMessages() knows.
class ClientMouse {
public:
    // A press in the client area, `time` in milliseconds: whether it makes a double click (only
    // windows of a class with CS_DBLCLKS get them).
    bool press(const Window& window, unsigned button, std::uint32_t time, int x, int y);
    // A release: whether the window hears of it (pressed in the client area, or released there).
    bool release(const Window& window, unsigned button, int x, int y);
    // Whether the window hears of the pointer moving to x, y.
    bool follows(const Window& window, int x, int y) const;

private:
    unsigned held_ = 0;  // a bit per button pressed in the client area
    unsigned lastButton_ = 0;
    std::uint32_t lastTime_ = 0;
    int lastX_ = 0, lastY_ = 0;
};

}  // namespace platform
