// The X11 window system's internals, shared by the files of this folder and by nothing else: the
// per-thread connection (X11Backend), the state kept for each window, the popup window menu and
// the small drawing helpers they share. Only this folder includes X11 headers. Every object here
// is used by the thread that owns its Display; the process-wide error handlers are the one
// exception and are installed once, before the first connection opens.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "../mouse_buttons.h"
#include "../window.h"
#include "../window_system.h"

// The entries of this system's table (system.cpp); WindowSystem says what each does.
namespace platform {
std::unique_ptr<WindowBackend> makeX11Backend(MessageQueue& queue);
bool x11ScreenSize(int* width, int* height);
bool showX11MessageBox(const char* text, const char* caption);
namespace dialogs {
Answer askBuiltInDialog(const Request& request, const Check& check);
Answer askBuiltInChoice(const std::string& title, const std::vector<std::string>& items,
                        const std::string& selected);
}  // namespace dialogs
}  // namespace platform

// After the layer's own headers, so that X11's macros (None, True, Status, ...) cannot alter them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform::x11 {

// X11's own window id; `Window` in this namespace is the layer's window object.
using XWindow = ::Window;

// Colours of the frame, the menu and the message box, as pixels of the visuals we accept.
constexpr unsigned long kFace = 0xD4D0C8;
constexpr unsigned long kLight = 0xFFFFFF;
constexpr unsigned long kShadow = 0x808080;
constexpr unsigned long kDarkShadow = 0x404040;
constexpr unsigned long kSelection = 0x000080;
constexpr unsigned long kText = 0x000000;

// Opens a connection to $DISPLAY, installing the process-wide handlers first. Null without one,
// with the reason as the calling thread's last error (ERROR_DISPLAY_UNAVAILABLE, with a sentence
// that says whether DISPLAY is unset or which display could not be reached and why). A failure
// that may pass (a busy server, or one not up yet) is tried again for about a second, unless
// `retry` is false; an unset or empty DISPLAY is never tried again.
Display* openDisplay(bool retry = true);

// Records the protocol errors caused by the requests this thread makes on one display while the
// trap lives, instead of reporting them; traps nest.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has handled every request made so far; true if any of the trapped
    // ones failed.
    bool failed();

private:
    friend int onProtocolError(Display* display, XErrorEvent* error);
    Display* display_;
    unsigned long firstRequest_;
    ErrorTrap* outer_;
    int errorCode_ = 0;
};

// A visual whose pixels are 0x00RRGGBB in 32 bits, so a page row is an image row.
struct VisualChoice {
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
};
bool chooseVisual(Display* display, VisualChoice* choice);

// A top-level window of that visual; override-redirect windows bypass the window manager.
XWindow createTopLevel(Display* display, const VisualChoice& visual, int x, int y, int width,
                       int height, long events, bool overrideRedirect);
// WM_NAME as the bytes are, _NET_WM_NAME in UTF-8 (the title read as UTF-8 when it is valid
// UTF-8, else as Latin-1).
void setTitle(Display* display, XWindow window, const std::string& title);
// Keeps the window at one size, placed where the program put it.
void fixSize(Display* display, XWindow window, int x, int y, int width, int height);
// A one-pixel ring just inside the rectangle.
void drawRing(Display* display, Drawable target, GC gc, int x, int y, int width, int height,
              unsigned long topLeft, unsigned long bottomRight);
// The two-pixel raised edge of dialogs and buttons (sunken when `raised` is false).
void drawBevel(Display* display, Drawable target, GC gc, int x, int y, int width, int height,
               bool raised);

// What a key press means to the layer: its virtual key (0 for none) and the Latin-1 character
// it types (0 for none).
struct Key {
    UINT virtualKey = 0;
    BYTE typed = 0;
    KeySym keysym = NoSymbol;
};
Key translateKey(XKeyEvent& event);
// The Menu key and Shift+F10 open the window menu instead of reaching the program.
bool opensWindowMenu(const Key& key, unsigned int modifiers);

// The popup that stands in for the system menu. It grabs the pointer so that a press anywhere
// else closes it; keys reach it through the backend, since the focus stays on the window.
class PopupMenu {
public:
    enum class Outcome { Open, Closed, Chosen };

    // Opens with its top-left corner at (rootX, rootY); `font` is the caller's and outlives it.
    PopupMenu(Display* display, const VisualChoice& visual, XFontStruct* font, Window& owner,
              int rootX, int rootY);
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    static bool hasChoices(const Menu& menu);
    XWindow id() const { return id_; }
    Window& owner() const { return owner_; }
    UINT chosenCommand() const { return items_[std::size_t(highlight_)].id; }

    void draw();
    Outcome key(KeySym keysym);
    Outcome chooseByLetter(KeySym keysym);
    Outcome press(int x, int y);  // popup coordinates; anywhere outside closes
    void hover(int x, int y);

private:
    int entryAt(int x, int y) const;
    void step(int direction);

    Display* display_;
    Window& owner_;
    XFontStruct* font_;
    std::vector<MenuItem> items_;
    XWindow id_ = 0;
    GC gc_ = nullptr;
    std::vector<int> tops_;  // each entry's top edge, then the bottom of the last one
    int width_ = 0;
    int height_ = 0;
    int highlight_ = -1;  // the entry Enter would choose
};

// What the backend keeps for each of its windows, in Window::native.
struct X11Window {
    XWindow id = 0;
    GC gc = nullptr;
    XImage* image = nullptr;  // the screen picture's pixels, when the client area is not empty
    XShmSegmentInfo shm{};
    bool shared = false;  // image lives in shared memory
    bool focusOnMap = false;
    ClientMouse mouse;
};

class X11Backend final : public WindowBackend {
public:
    // Takes over `wakeFd`, the eventfd that interruptWait() signals.
    X11Backend(Display* display, const VisualChoice& visual, int wakeFd);
    ~X11Backend() override;

    bool create(Window& window) override;
    void destroy(Window& window) override;
    void show(Window& window) override;
    void present(Window& window, const RECT& rect, const Bitmap* source) override;
    Bitmap* createBitmap(Window& window, int width, int height) override;
    bool canPresentFrom(Window& window, const Bitmap& bitmap) const override;
    bool waitForEvents(std::chrono::steady_clock::time_point until) override;
    void interruptWait() override;
    void pump() override;
    void beginMove(Window& window) override;
    void minimize(Window& window) override;
    void openMenu(Window& window) override;

private:
    // window.cpp
    void setWindowProperties(Window& window, XWindow id, int outerWidth, int outerHeight);
    void drawFrame(Window& window);
    void updatePosition(Window& window);
    // present.cpp
    bool attachScreen(Window& window, X11Window& native);
    bool attachSharedImage(X11Window& native, int width, int height);
    XImage* createSharedImage(int width, int height, XShmSegmentInfo& shm);
    bool attachPlainImage(X11Window& native, int width, int height);
    void releaseScreen(Window& window, X11Window& native);
    // events.cpp
    void dispatch(XEvent& event);
    void onExpose(Window& window, const XExposeEvent& event);
    void onKeyPress(Window& window, XKeyEvent& event);
    void onKeyRelease(Window& window, XKeyEvent& event);
    void onButtonPress(Window& window, const XButtonEvent& event);
    void onButtonRelease(Window& window, const XButtonEvent& event);
    void onMotion(Window& window, const XMotionEvent& event);
    void onMapped(Window& window);
    void pressInClient(Window& window, const XButtonEvent& event, int x, int y);
    void pressOnFrame(Window& window, const XButtonEvent& event);
    bool followMove(const XEvent& event);
    void endMove();
    // menu.cpp: true when the open menu consumed the event
    bool menuEvent(XEvent& event);
    void finishMenu(PopupMenu::Outcome outcome);

    Display* display_;
    int wakeFd_;
    int screen_;
    XWindow root_;
    VisualChoice visual_;
    bool shmAvailable_;
    Atom wmProtocols_;
    Atom wmDeleteWindow_;
    std::unordered_map<XWindow, Window*> windows_;

    Window* moving_ = nullptr;  // the window following the pointer, if any
    int moveOffsetX_ = 0, moveOffsetY_ = 0;
    std::unique_ptr<PopupMenu> menu_;
    XFontStruct* menuFont_ = nullptr;  // loaded when a menu first opens
    unsigned swallowedButtons_ = 0;    // releases that belong to a press the menu consumed
};

inline X11Window* nativeOf(Window& window) {
    return static_cast<X11Window*>(window.native);
}

// Button n's bit in the masks above; X numbers buttons up to 255, and those past the mask's
// width are never tracked.
constexpr unsigned buttonBit(unsigned button) {
    return button < 32 ? 1u << button : 0;
}

}  // namespace platform::x11
