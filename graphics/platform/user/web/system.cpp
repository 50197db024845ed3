// The web page's window-system table: a backend per window thread, the browser window's inner
// size as the screen, and a message box and file dialogs on the page that the calling thread
// waits on.
#include <emscripten/threading.h>

#include <atomic>
#include <cmath>

#include "../window_system.h"
#include "page_dialogs.h"
#include "web.h"

namespace platform {
namespace {

std::unique_ptr<WindowBackend> connect(MessageQueue&) {
    return std::make_unique<web::WebBackend>();
}

bool screenSize(int* width, int* height) {
    korvex_page_screen_size(width, height);
    return *width > 0 && *height > 0;
}

bool showMessageBox(const char* text, const char* caption) {
    std::atomic<std::int32_t> closed{0};
    korvex_page_message_box(text, caption, reinterpret_cast<std::int32_t*>(&closed));
    while (closed.load() == 0) emscripten_futex_wait(&closed, 0, INFINITY);
    return true;
}

}  // namespace

const WindowSystem screenWindowSystem{
    .connect = &connect,
    .screenSize = &screenSize,
    .showMessageBox = &showMessageBox,
    .askFileName = &askFileNameOnPage,
    .askChoice = nullptr,
};

}  // namespace platform
