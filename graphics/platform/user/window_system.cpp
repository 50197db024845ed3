// The one place that chooses the window system: a selected one first, then KORVEX_HEADLESS
// (any value but empty or "0": windows without a display), then the screen's (X11 on the desktop,
// the web page in the browser).
#include "window_system.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "headless/headless.h"

namespace platform {
namespace {

std::atomic<const WindowSystem*> selected{nullptr};

}  // namespace

void selectWindowSystem(const WindowSystem& system) {
    selected.store(&system);
}

const WindowSystem& windowSystemInUse() {
    if (const WindowSystem* system = selected.load()) return *system;
    static const WindowSystem& fromEnvironment = []() -> const WindowSystem& {
        const char* value = std::getenv("KORVEX_HEADLESS");
        const bool withoutDisplay = value && *value && std::strcmp(value, "0") != 0;
        return withoutDisplay ? headless::windowSystem : screenWindowSystem;
    }();
    return fromEnvironment;
}

}  // namespace platform
