/*
 * Turns button presses, releases and pointer moves into what a window hears. ClientMouse keeps a
 * mask of buttons pressed in the client area, so the window keeps hearing the pointer outside it
 * until they are released, and keeps the last press, which decides double clicks.
 */
#include "mouse_buttons.h"

#include <cstdlib>

namespace platform {
namespace {

// A second press of the same button within 500 ms, 4 pixels or less away on each axis, is a double
// click: presses at 1000 and 1400 ms, 3 pixels apart, make one.
constexpr std::uint32_t kDoubleClickMilliseconds = 500;
constexpr int kDoubleClickDistance = 4;

}  // namespace

const ButtonMessages* buttonMessages(unsigned button) {
    static constexpr ButtonMessages kButtons[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
        {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
    };
    // Button 1 indexes the first entry.
    return button >= 1 && button <= 3 ? &kButtons[button - 1] : nullptr;
}

bool inClient(const Window& window, int x, int y) {
    return x >= 0 && y >= 0 && x < window.clientWidth && y < window.clientHeight;
}

bool ClientMouse::press(const Window& window, unsigned button, std::uint32_t time, int x, int y) {
    held_ |= 1u << button;
    // Time differences wrap as the 32-bit clock does.
    const bool doubleClick = (window.classStyle & CS_DBLCLKS) && lastButton_ == button &&
                             time - lastTime_ <= kDoubleClickMilliseconds &&
                             std::abs(x - lastX_) <= kDoubleClickDistance &&
                             std::abs(y - lastY_) <= kDoubleClickDistance;
    // A third quick press starts a new pair rather than making another double click.
    lastButton_ = doubleClick ? 0 : button;
    lastTime_ = time;
    lastX_ = x;
    lastY_ = y;
    return doubleClick;
}

bool ClientMouse::release(const Window& window, unsigned button, int x, int y) {
    // Read before clearing, so a release outside the client area is still heard after a press
    // inside it.
    const bool pressedInClient = held_ & (1u << button);
    held_ &= ~(1u << button);
    return pressedInClient || inClient(window, x, y);
}

bool ClientMouse::follows(const Window& window, int x, int y) const {
    return held_ != 0 || inClient(window, x, y);
}

}  // namespace platform
