// The mouse as every window system turns it into messages: each button's messages, the client
// area test, and the double-click rule. Buttons are numbered 1 (left), 2 (middle) and 3 (right),
// as X and the page both number them.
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

// A window's last press, so that a quick second one near it becomes a double click.
class DoubleClickRule {
public:
    // Whether a press in the client area, `time` in milliseconds, makes a double click; only
    // windows of a class with CS_DBLCLKS get them.
    bool press(const Window& window, unsigned button, std::uint32_t time, int x, int y);

private:
    unsigned lastButton_ = 0;
    std::uint32_t lastTime_ = 0;
    int lastX_ = 0, lastY_ = 0;
};

}  // namespace platform
