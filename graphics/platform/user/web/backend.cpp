// The web page's window system: each window is a canvas on the page (web/page.js). Presenting
// copies the changed rectangle into the window's front buffer, in the page's byte order, and
// returns; the page's thread shows the buffer at its next animation frame. The window thread
// waits for input on the ring's futex word, which the page and wake-ups from other threads bump.
#include <emscripten/threading.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <thread>

#include "../../kernel/kernel.h"
#include "web.h"

namespace platform::web {
namespace {

// page.js reads these structures through 32-bit views at these offsets.
static_assert(sizeof(PageEvent) == 24 && offsetof(InputRing, events) == 12);
static_assert(offsetof(FrontBuffer, changed) == 4 && offsetof(FrontBuffer, width) == 24 &&
              offsetof(FrontBuffer, pixels) == 32);

// Page pixels are 0x00RRGGBB; the canvas takes bytes R, G, B, A.
std::uint32_t canvasPixel(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16) | 0xFF000000u;
}

// The pixels of a page this backend made, marking it as one present() may read straight.
struct PageStorage final : BitmapStorage {
    const WebBackend* backend;
    std::unique_ptr<std::uint32_t[]> pixels;
};

}  // namespace

WebBackend::WebBackend() : ring_(std::make_unique<InputRing>()) {}

bool WebBackend::create(Window& window) {
    auto shown = std::make_unique<WebWindow>();
    try {
        window.screen = std::make_unique<Bitmap>(window.clientWidth, window.clientHeight, 32);
        shown->pixels.reset(new std::uint8_t[std::size_t(window.clientWidth) *
                                             std::size_t(window.clientHeight) * 4]());
    } catch (const std::bad_alloc&) {
        window.screen.reset();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    shown->window = &window;
    shown->front.width = window.clientWidth;
    shown->front.height = window.clientHeight;
    shown->front.pixels = shown->pixels.get();
    shown->index = korvex_page_open(&shown->front, ring_.get(), window.title.c_str());
    window.native = shown.get();
    windows_.push_back(std::move(shown));
    return true;
}

void WebBackend::destroy(Window& window) {
    auto* shown = static_cast<WebWindow*>(window.native);
    if (!shown) return;
    // Synchronous: once it returns the page no longer reads the front buffer.
    korvex_page_close(shown->index);
    window.native = nullptr;
    window.screen.reset();
    std::erase_if(windows_, [&](const auto& each) { return each.get() == shown; });
}

void WebBackend::present(Window& window, const RECT& rect, const Bitmap* source) {
    auto* shown = static_cast<WebWindow*>(window.native);
    if (!shown) return;
    const Bitmap& from = source ? *source : *window.screen;
    FrontBuffer& front = shown->front;
    const int left = std::max<int>(rect.left, 0), top = std::max<int>(rect.top, 0);
    const int right = std::min({int(rect.right), front.width, from.width()});
    const int bottom = std::min({int(rect.bottom), front.height, from.height()});
    if (left >= right || top >= bottom) return;
    // The page holds the buffer only while it copies it out, within one animation frame.
    for (;;) {
        std::int32_t idle = FrontBuffer::kIdle;
        if (front.state.compare_exchange_weak(idle, FrontBuffer::kWriting,
                                              std::memory_order_acquire))
            break;
        std::this_thread::yield();
    }
    auto* to = reinterpret_cast<std::uint32_t*>(front.pixels);
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t* row = from.pixels() + std::size_t(y) * from.stride();
        std::uint32_t* out = to + std::size_t(y) * front.width;
        for (int x = left; x < right; ++x) out[x] = canvasPixel(row[x]);
    }
    if (front.changed) {
        front.left = std::min(front.left, left);
        front.top = std::min(front.top, top);
        front.right = std::max(front.right, right);
        front.bottom = std::max(front.bottom, bottom);
    } else {
        front.left = left, front.top = top, front.right = right, front.bottom = bottom;
        front.changed = 1;
    }
    front.state.store(FrontBuffer::kIdle, std::memory_order_release);
}

Bitmap* WebBackend::createBitmap(Window&, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto storage = std::make_unique<PageStorage>();
    storage->backend = this;
    try {
        storage->pixels.reset(new std::uint32_t[std::size_t(width) * std::size_t(height)]());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::uint32_t* pixels = storage->pixels.get();
    return new Bitmap(width, height, pixels, width, std::move(storage));
}

bool WebBackend::canPresentFrom(Window& window, const Bitmap& bitmap) const {
    const auto* page = dynamic_cast<const PageStorage*>(bitmap.storage());
    return page && page->backend == this && bitmap.width() >= window.clientWidth &&
           bitmap.height() >= window.clientHeight;
}

bool WebBackend::waitForEvents(std::chrono::steady_clock::time_point until) {
    using namespace std::chrono;
    const std::uint32_t seen = ring_->wake.load();
    if (interrupted_.exchange(false)) return true;
    if (ring_->written.load() != ring_->read.load()) return true;
    double milliseconds = INFINITY;
    if (until != steady_clock::time_point::max()) {
        const duration<double, std::milli> left = until - steady_clock::now();
        milliseconds = std::max(0.0, left.count());
    }
    emscripten_futex_wait(&ring_->wake, seen, milliseconds);
    return true;
}

void WebBackend::interruptWait() {
    interrupted_.store(true);
    ring_->wake.fetch_add(1);
    emscripten_futex_wake(&ring_->wake, 1);
}

WebWindow* WebBackend::find(int index) {
    for (const auto& shown : windows_) {
        if (shown->index == index) return shown.get();
    }
    return nullptr;
}

}  // namespace platform::web
