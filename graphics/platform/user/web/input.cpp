// The page's input to the layer's messages, on the window's thread, as the desktop makes them:
// keys through the shared key table with the text X would look up for them, mouse buttons with
// the same double-click rule, pointer movement, the wheel, the close button, the loss of the
// keyboard, and the window's menu.
#include <string>

#include "../keys.h"
#include "web.h"

namespace platform::web {
namespace {

void post(Window& window, UINT message, WPARAM wParam, LPARAM lParam, BYTE typed = 0) {
    const POINT at{window.x, window.y};
    window.queue->post(MSG{&window, message, wParam, lParam, messageTime(), at, typed});
}

}  // namespace

void WebBackend::pump() {
    std::uint32_t read = ring_->read.load(std::memory_order_relaxed);
    const std::uint32_t written = ring_->written.load(std::memory_order_acquire);
    for (; read != written; ++read) {
        const PageEvent& event = ring_->events[read % InputRing::kSize];
        // Only the newest of a run of pointer movements matters.
        const bool movedAgain =
            read + 1 != written && event.kind == PageEvent::kMove &&
            ring_->events[(read + 1) % InputRing::kSize].kind == PageEvent::kMove &&
            ring_->events[(read + 1) % InputRing::kSize].window == event.window;
        if (!movedAgain) dispatch(event);
    }
    ring_->read.store(read, std::memory_order_release);
}

void WebBackend::dispatch(const PageEvent& event) {
    WebWindow* shown = find(event.window);
    if (!shown || shown->window->destroyed.load()) return;
    Window& window = *shown->window;
    switch (event.kind) {
        case PageEvent::kKeyDown:
        case PageEvent::kKeyUp:
            onKey(*shown, event);
            break;
        case PageEvent::kButtonDown:
            onButtonDown(*shown, event);
            break;
        case PageEvent::kButtonUp:
            onButtonUp(*shown, event);
            break;
        case PageEvent::kMove:
            if (shown->mouse.follows(window, event.b, event.c))
                post(window, WM_MOUSEMOVE, 0, MAKELPARAM(event.b, event.c));
            break;
        case PageEvent::kWheel:
            post(window, WM_MOUSEWHEEL, WPARAM(WORD(event.a)) << 16, MAKELPARAM(event.b, event.c));
            break;
        case PageEvent::kClose:
            PostMessageA(&window, WM_CLOSE, 0, 0);
            break;
        case PageEvent::kBlur:
            PostMessageA(&window, WM_KILLFOCUS, 0, 0);
            break;
        case PageEvent::kMenuButton:
            openMenu(window);
            break;
        case PageEvent::kMenuChoice:
            PostMessageA(&window, WM_SYSCOMMAND, WPARAM(event.a), 0);
            break;
        default:
            break;
    }
}

void WebBackend::openMenu(Window& window) {
    auto* shown = static_cast<WebWindow*>(window.native);
    if (!shown) return;
    std::string items;
    for (const MenuItem& item : window.systemMenu.items) {
        if (item.flags & MF_SEPARATOR) {
            items += "-\n";
        } else {
            items += std::to_string(item.id) + '\t' + item.text + '\n';
        }
    }
    korvex_page_menu(shown->index, items.c_str());
}

void WebBackend::onKey(WebWindow& shown, const PageEvent& event) {
    const auto keysym = keys::Keysym(event.a);
    // A shifted sign ('!' on the 1 key) names its key by the key's unshifted symbol.
    UINT virtualKey = keys::virtualKeyOf(keysym);
    if (virtualKey == 0) virtualKey = keys::virtualKeyOf(keys::Keysym(event.b));
    if (event.kind == PageEvent::kKeyUp) {
        // Repeat count 1 with the transition and previous-state bits, as key-up messages carry
        // them.
        if (virtualKey != 0) post(*shown.window, WM_KEYUP, virtualKey, LPARAM(0xC0000001u));
        return;
    }
    const bool shiftedF10 = keysym == keys::kF10 && (event.c & kShift);
    if (keysym == keys::kMenu || shiftedF10) {
        openMenu(*shown.window);
        return;
    }
    const char text = keys::lookedUpText(keysym, event.c & kControl);
    const BYTE typed =
        keys::typesNothing(virtualKey) ? 0 : keys::typedCharacter(keysym, &text, text ? 1 : 0);
    if (virtualKey == 0 && typed == 0) return;
    post(*shown.window, WM_KEYDOWN, virtualKey, 1, typed);
}

void WebBackend::onButtonDown(WebWindow& shown, const PageEvent& event) {
    const ButtonMessages* messages = buttonMessages(unsigned(event.a));
    Window& window = *shown.window;
    const int x = event.b, y = event.c;
    if (!messages || !inClient(window, x, y)) return;
    const bool doubleClick = shown.mouse.press(window, unsigned(event.a), event.time, x, y);
    post(window, doubleClick ? messages->doubleClick : messages->down, 0, MAKELPARAM(x, y));
}

void WebBackend::onButtonUp(WebWindow& shown, const PageEvent& event) {
    const ButtonMessages* messages = buttonMessages(unsigned(event.a));
    if (!messages) return;
    if (!shown.mouse.release(*shown.window, unsigned(event.a), event.b, event.c)) return;
    post(*shown.window, messages->up, 0, MAKELPARAM(event.b, event.c));
}

}  // namespace platform::web
