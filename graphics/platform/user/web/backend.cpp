// The web page's window system: each window is a canvas on the page (web/page.js), its screen a
// bitmap in the program's memory that the page's thread reads when it presents.
#include <new>

#include "../../kernel/kernel.h"
#include "../window.h"
#include "../window_system.h"
#include "page_dialogs.h"

extern "C" {
// web/page.js: run on the page's thread.
void korvex_page_open(void* window, int width, int height, const char* title);
void korvex_page_close(void* window);
void korvex_page_present(void* window, const void* pixels, int stride, int left, int top, int right,
                         int bottom);
}

namespace platform {
namespace {

class WebBackend final : public WindowBackend {
public:
    bool create(Window& window) override {
        try {
            window.screen = std::make_unique<Bitmap>(window.clientWidth, window.clientHeight, 32);
        } catch (const std::bad_alloc&) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        korvex_page_open(&window, window.clientWidth, window.clientHeight, window.title.c_str());
        return true;
    }
    void destroy(Window& window) override {
        korvex_page_close(&window);
        window.screen.reset();
    }
    void show(Window&) override {}
    void present(Window& window, const RECT& rect, const Bitmap* source) override {
        const Bitmap& from = source ? *source : *window.screen;
        korvex_page_present(&window, from.pixels(), from.stride(), rect.left, rect.top, rect.right,
                            rect.bottom);
    }
    void pump() override {}
    void beginMove(Window&) override {}
    void minimize(Window&) override {}
    void openMenu(Window&) override {}
};

std::unique_ptr<WindowBackend> connect(MessageQueue&) {
    return std::make_unique<WebBackend>();
}

bool screenSize(int* width, int* height) {
    *width = 1920;
    *height = 1080;
    return true;
}

}  // namespace

const WindowSystem screenWindowSystem{
    .connect = &connect,
    .screenSize = &screenSize,
    .showMessageBox = nullptr,
    .askFileName = &askFileNameOnPage,
    .askChoice = nullptr,
};

}  // namespace platform
