// The X11 window system's table, for the one place that chooses the window system; it names no
// X11 header, so that place includes none.
#pragma once

#include "../window_system.h"

namespace platform::x11 {

extern const WindowSystem windowSystem;

}  // namespace platform::x11
