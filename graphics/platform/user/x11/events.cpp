// X events to the layer's messages, on the thread that owns the connection, and the wait for them
// (on the connection and an eventfd that other threads signal to wake the owner). Exposures become
// invalidations (the frame of a caption-less window is redrawn at once), keys become WM_KEYDOWN
// and WM_KEYUP with the typed character attached, the pointer becomes the mouse messages in
// client coordinates, and the close box becomes WM_CLOSE. A drag of the frame is a state of this
// loop, not a loop of its own, so sent messages and other windows keep being served meanwhile.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "x11.h"

namespace platform::x11 {
namespace {

void post(Window& window, UINT message, WPARAM wParam, LPARAM lParam, int rootX, int rootY,
          BYTE typed = 0) {
    window.queue->post(MSG{&window, message, wParam, lParam, messageTime(), {rootX, rootY}, typed});
}

}  // namespace

void X11Backend::pump() {
    // XPending also flushes what the handlers asked of the server, so nothing is left unsent
    // when the queue goes back to waiting on the connection.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        dispatch(event);
    }
}

bool X11Backend::waitForEvents(std::chrono::steady_clock::time_point until) {
    // Events Xlib has already read from the connection are in its queue, not on the descriptor.
    if (XEventsQueued(display_, QueuedAlready) == 0) {
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        int timeout = -1;
        if (until != std::chrono::steady_clock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            timeout = int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
        }
        while (poll(fds, 2, timeout) < 0 && errno == EINTR) {
        }
    }
    std::uint64_t drained;
    while (read(wakeFd_, &drained, sizeof drained) > 0) {
    }
    return true;
}

void X11Backend::interruptWait() {
    const std::uint64_t one = 1;
    ssize_t written;
    do {
        written = write(wakeFd_, &one, sizeof one);
    } while (written < 0 && errno == EINTR);
}

void X11Backend::dispatch(XEvent& event) {
    // Only the newest of a run of pointer movements matters.
    if (event.type == MotionNotify && XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(display_, &next);
        if (next.type == MotionNotify && next.xmotion.window == event.xmotion.window) return;
    }
    if (moving_ && followMove(event)) return;
    if (menu_ && menuEvent(event)) return;

    const auto found = windows_.find(event.xany.window);
    if (found == windows_.end()) return;
    Window& window = *found->second;
    switch (event.type) {
        case Expose:
            onExpose(window, event.xexpose);
            break;
        case KeyPress:
            onKeyPress(window, event.xkey);
            break;
        case KeyRelease:
            onKeyRelease(window, event.xkey);
            break;
        case ButtonPress:
            onButtonPress(window, event.xbutton);
            break;
        case ButtonRelease:
            onButtonRelease(window, event.xbutton);
            break;
        case MotionNotify:
            onMotion(window, event.xmotion);
            break;
        case MapNotify:
            onMapped(window);
            break;
        case ConfigureNotify:
            updatePosition(window);
            break;
        case FocusOut:
            // Keys held as the focus leaves are released elsewhere: the window must hear of it.
            if (event.xfocus.detail != NotifyInferior) PostMessageA(&window, WM_KILLFOCUS, 0, 0);
            break;
        case ClientMessage:
            if (event.xclient.message_type == wmProtocols_ &&
                Atom(event.xclient.data.l[0]) == wmDeleteWindow_) {
                PostMessageA(&window, WM_CLOSE, 0, 0);
            }
            break;
        default:
            break;
    }
}

void X11Backend::onExpose(Window& window, const XExposeEvent& event) {
    const int frame = window.frame;
    const RECT exposed{event.x - frame, event.y - frame, event.x + event.width - frame,
                       event.y + event.height - frame};
    const RECT client{std::max<LONG>(exposed.left, 0), std::max<LONG>(exposed.top, 0),
                      std::min<LONG>(exposed.right, window.clientWidth),
                      std::min<LONG>(exposed.bottom, window.clientHeight)};
    if (client.left < client.right && client.top < client.bottom)
        InvalidateRect(&window, &client, FALSE);
    const bool touchesFrame = exposed.left < 0 || exposed.top < 0 ||
                              exposed.right > window.clientWidth ||
                              exposed.bottom > window.clientHeight;
    if (frame > 0 && touchesFrame) drawFrame(window);
}

void X11Backend::onKeyPress(Window& window, XKeyEvent& event) {
    const Key key = translateKey(event);
    if (opensWindowMenu(key, event.state)) {
        openMenu(window);
        return;
    }
    if (key.virtualKey == 0 && key.typed == 0) return;
    post(window, WM_KEYDOWN, key.virtualKey, 1, event.x_root, event.y_root, key.typed);
}

void X11Backend::onKeyRelease(Window& window, XKeyEvent& event) {
    const Key key = translateKey(event);
    if (key.virtualKey == 0) return;
    // Repeat count 1 with the transition and previous-state bits, as key-up messages carry them.
    post(window, WM_KEYUP, key.virtualKey, LPARAM(0xC0000001u), event.x_root, event.y_root);
}

void X11Backend::onButtonPress(Window& window, const XButtonEvent& event) {
    // A new press means the release of an earlier, swallowed one went elsewhere.
    swallowedButtons_ &= ~buttonBit(event.button);
    if (event.button == Button4 || event.button == Button5) {
        const int delta = event.button == Button4 ? 120 : -120;
        post(window, WM_MOUSEWHEEL, WPARAM(WORD(delta)) << 16,
             MAKELPARAM(event.x_root, event.y_root), event.x_root, event.y_root);
        return;
    }
    if (!buttonMessages(event.button)) return;
    const int x = event.x - window.frame, y = event.y - window.frame;
    if (inClient(window, x, y)) {
        pressInClient(window, event, x, y);
    } else if (event.button == Button1 && window.frame > 0) {
        pressOnFrame(window, event);
    }
}

void X11Backend::pressInClient(Window& window, const XButtonEvent& event, int x, int y) {
    X11Window* native = nativeOf(window);
    const ButtonMessages& messages = *buttonMessages(event.button);
    const bool doubleClick =
        native->mouse.press(window, event.button, std::uint32_t(event.time), x, y);
    post(window, doubleClick ? messages.doubleClick : messages.down, 0, MAKELPARAM(x, y),
         event.x_root, event.y_root);
}

void X11Backend::pressOnFrame(Window& window, const XButtonEvent& event) {
    const LPARAM where = MAKELPARAM(event.x_root, event.y_root);
    const LRESULT hit = SendMessageA(&window, WM_NCHITTEST, 0, where);
    if (window.destroyed.load()) return;
    if (hit == HTCLIENT) {
        pressInClient(window, event, event.x - window.frame, event.y - window.frame);
        return;
    }
    // A caption-less window has no other non-client part than the frame it is dragged by.
    SendMessageA(&window, WM_NCLBUTTONDOWN, WPARAM(HTCAPTION), where);
}

void X11Backend::onButtonRelease(Window& window, const XButtonEvent& event) {
    const unsigned bit = buttonBit(event.button);
    if (swallowedButtons_ & bit) {
        swallowedButtons_ &= ~bit;
        return;
    }
    const ButtonMessages* messages = buttonMessages(event.button);
    if (!messages) return;
    const int x = event.x - window.frame, y = event.y - window.frame;
    if (!nativeOf(window)->mouse.release(window, event.button, x, y)) return;
    post(window, messages->up, 0, MAKELPARAM(x, y), event.x_root, event.y_root);
}

void X11Backend::onMotion(Window& window, const XMotionEvent& event) {
    const int x = event.x - window.frame, y = event.y - window.frame;
    if (!nativeOf(window)->mouse.follows(window, x, y)) return;
    post(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), event.x_root, event.y_root);
}

void X11Backend::onMapped(Window& window) {
    X11Window* native = nativeOf(window);
    if (!native->focusOnMap) return;
    native->focusOnMap = false;
    // The window may have been unmapped again by the time the server sees the request.
    ErrorTrap trap(display_);
    XSetInputFocus(display_, native->id, RevertToParent, CurrentTime);
}

void X11Backend::beginMove(Window& window) {
    X11Window* native = nativeOf(window);
    if (!native) return;
    XWindow root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned buttons = 0;
    // A press whose release has already happened starts no drag.
    if (!XQueryPointer(display_, native->id, &root, &child, &rootX, &rootY, &x, &y, &buttons) ||
        !(buttons & Button1Mask)) {
        return;
    }
    if (XGrabPointer(display_, native->id, False, ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime) != GrabSuccess) {
        return;
    }
    updatePosition(window);
    moving_ = &window;
    moveOffsetX_ = rootX - window.x;
    moveOffsetY_ = rootY - window.y;
}

bool X11Backend::followMove(const XEvent& event) {
    switch (event.type) {
        case MotionNotify: {
            Window& window = *moving_;
            window.x = event.xmotion.x_root - moveOffsetX_;
            window.y = event.xmotion.y_root - moveOffsetY_;
            XMoveWindow(display_, nativeOf(window)->id, window.x, window.y);
            return true;
        }
        case ButtonRelease:
            endMove();
            return true;
        default:
            return false;
    }
}

void X11Backend::endMove() {
    XUngrabPointer(display_, CurrentTime);
    XFlush(display_);
    moving_ = nullptr;
}

}  // namespace platform::x11
