// The headless window system: each window's screen is a bitmap in memory and presenting only
// counts, so windows, queues, paints and pages behave as on a display without one.
#include <new>

#include "../../kernel/kernel.h"
#include "../window.h"
#include "headless.h"

namespace platform {
namespace {

class HeadlessBackend final : public WindowBackend {
public:
    bool create(Window& window) override {
        try {
            window.screen = std::make_unique<Bitmap>(window.clientWidth, window.clientHeight, 32);
        } catch (const std::bad_alloc&) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        return true;
    }
    void destroy(Window& window) override { window.screen.reset(); }
    void show(Window&) override {}
    void present(Window&, const RECT&, const Bitmap*) override {}
    void pump() override {}
    void beginMove(Window&) override {}
    void minimize(Window&) override {}
    void openMenu(Window&) override {}
};

std::unique_ptr<WindowBackend> connect(MessageQueue&) {
    return std::make_unique<HeadlessBackend>();
}

bool screenSize(int* width, int* height) {
    *width = 1920;
    *height = 1080;
    return true;
}

}  // namespace

namespace headless {

const std::uint32_t* screenPixels(HWND window, int* width, int* height) {
    if (!window || !window->screen) return nullptr;
    if (width) *width = window->screen->width();
    if (height) *height = window->screen->height();
    return window->screen->pixels();
}

const WindowSystem windowSystem{
    .connect = &connect,
    .screenSize = &screenSize,
    .showMessageBox = nullptr,
    .askFileName = nullptr,
    .askChoice = nullptr,
};

}  // namespace headless
}  // namespace platform
