// The per-window record and the runtime's internal calls: the window table, the current-window
// lookup, the drawing lock and the refresh of what a drawing call touched. Every public call
// reaches its window through these.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "graphics.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"

using platform::HANDLE;
using platform::HBITMAP;
using platform::HDC;
using platform::RECT;

// A mouse position as the mouse messages deliver it.
struct MousePoint {
    std::int16_t x;
    std::int16_t y;
};

constexpr int kMouseKinds = platform::WM_MOUSELAST - platform::WM_MOUSEFIRST + 1;
constexpr int kPages = 4;
// The bits of a key's recorded state.
constexpr std::uint8_t kKeyDown = 0x80;          // held down now
constexpr std::uint8_t kKeyToggled = 0x01;       // flips at every press
constexpr std::uint8_t kKeyPressedSince = 0x02;  // pressed since GetAsyncKeyState last asked
// The window class every window of the library is made from.
constexpr char kWindowClassName[] = "BGILibrary";
// How long a call waits for the drawing lock before it gives up (see BGI__GetKorvexDC).
constexpr platform::DWORD kDrawLockWaitMs = 5000;
// Which text alignment the four pages carry (WindowData::textAlignMode; text.cpp applies it).
constexpr int kTextAlignedForOuttextxy = 0;  // placed at a fixed reference point
constexpr int kTextAlignedForOuttext = 1;    // the same flags plus TA_UPDATECP
constexpr int kTextAlignmentNotApplied = 2;  // none since the defaults; text output applies its own

struct WindowSlot;

// What the pages' pens were last made from (pens.cpp), so that asking for the same pen again
// changes nothing. `made` is false while the pages hold pens made elsewhere (the defaults').
struct PenMade {
    bool made = false;
    platform::COLORREF colour = 0;
    int style = 0;         // the line style
    unsigned pattern = 0;  // the user pattern's 16 bits, for USERBIT_LINE only
    int thickness = 0;
    bool operator==(const PenMade&) const = default;
};

// What a page's brush was last made from by setfillstyle (fills.cpp), likewise.
struct BrushMade {
    bool made = false;
    int style = 0;                      // the fill style
    platform::COLORREF colour = 0;      // the fill colour, for the styles painted in it
    platform::COLORREF background = 0;  // the background colour, for EMPTY_FILL
    bool operator==(const BrushMade&) const = default;
};

// Every field starts initialised (the record is value-initialised), so the window thread never
// reads a field that initwindow has not reached yet.
struct WindowData {
    // Settings: the window as initwindow was asked for it.
    int width = 0;                        // drawing area width, in pixels
    int height = 0;                       // drawing area height, in pixels
    int left = 0;                         // the window's left edge on the screen
    int top = 0;                          // the window's top edge on the screen
    std::string title;                    // empty: no caption, the window is dragged by its frame
    bool doubleBuffer = false;            // graphdefaults makes page 1 the active page
    std::atomic<bool> closeExits{false};  // closing the window ends the process

    // Settings: the drawing state as the program last set it, each value stored as given.
    int color = 0;                    // drawing colour, a colour value (setcolor)
    int bkColor = 0;                  // background colour, a colour value (setbkcolor)
    linesettingstype lineSettings{};  // setlinestyle
    fillsettingstype fillSettings{};  // setfillstyle or setfillpattern
    char fillPattern[8]{};            // the user pattern of setfillpattern, one byte a row
    textsettingstype textSettings{};  // settextstyle and settextjustify
    int charMultX = 0;                // setusercharsize: width multiplier
    int charDivX = 0;                 // setusercharsize: width divisor
    int charMultY = 0;                // setusercharsize: height multiplier
    int charDivY = 0;                 // setusercharsize: height divisor
    int textAlignMode = kTextAlignmentNotApplied;  // the alignment the pages carry (text.cpp)
    viewporttype viewport{};                       // setviewport
    int aspectX = 0;                               // setaspectratio: x
    int aspectY = 0;                               // setaspectratio: y
    arccoordstype arcCoords{};                     // where the last arc went (arc)
    int errorCode = 0;  // a graph_errors code for graphresult; grOk once read

    // Pages: four off-screen pages, drawn into under the drawing lock.
    // The window whose pages these are; null once it is being destroyed. Read by the program's
    // threads under the drawing lock only, as the window thread clears it under that lock.
    HWND window = nullptr;
    HDC pageDC[kPages]{};             // each page's memory device context
    HBITMAP pageOldBitmap[kPages]{};  // what each context held before its page's bitmap
    // Written by the program's thread, read by the window thread when it paints.
    std::atomic<int> visiblePage{0};  // the page the window shows
    std::atomic<int> drawPage{0};     // the active page, which drawing calls draw into
    HANDLE drawMutex = nullptr;       // the drawing lock (BGI__GetKorvexDC)
    // Kept for reuse by the program's threads, under the drawing lock: what the pages' pens and
    // brushes were made from, and the objects cleardevice and clearviewport need on every call,
    // made once and freed with the record. pagesPen is the pen of the active page, which the
    // pages whose bits are set in pensBehind are still to be given, with the text colour, when
    // they next become active (pens.cpp).
    PenMade pagesPen{};
    unsigned pensBehind = 0;
    BrushMade pageBrush[kPages]{};
    platform::HBRUSH clearBrush = nullptr;  // painted in the background colour
    platform::HRGN clipCopy = nullptr;      // holds a page's clip region while cleardevice paints
    platform::RepaintMemo repaintMemo;      // the repaint the drawing calls asked for last

    // Keyboard. Key codes for getch: pushed by the window thread, taken by the program's thread.
    std::mutex keyLock;         // guards keyQueue
    std::deque<char> keyQueue;  // codes getch has not read yet
    HANDLE keyEvent = nullptr;  // set by the window thread when it queues a code
    // What the window has seen of each virtual key (kKeyDown, kKeyToggled, kKeyPressedSince):
    // set by the window thread, read by GetKeyState and GetAsyncKeyState on the program's.
    std::atomic<std::uint8_t> keyStates[256]{};

    // Mouse recording: written by the window thread, read by the program's thread.
    std::mutex mouseLock;   // guards every mouse field
    MousePoint mousePos{};  // the position of the last mouse message of any kind
    std::deque<MousePoint> mouseQueues[kMouseKinds];     // positions, per kind, for getmouseclick
    bool mouseKeepAll[kMouseKinds]{};                    // queue every one, not only the last
    void (*mouseHandlers[kMouseKinds])(int x, int y){};  // registermousehandler's, or null

    // Refresh.
    std::atomic<bool> autoRefresh{true};  // each drawing call repaints what it touched

    // Thread and events.
    HANDLE readyEvent = nullptr;  // set by the window thread once the window is up
    HANDLE thread = nullptr;      // the window thread, which closegraph waits for
    std::uint32_t threadId = 0;   // the window thread's id
    WindowSlot* slot = nullptr;   // counts who holds this record (window_table.cpp)

    // Page flips: the frames the program has flipped to and how many of them the window thread
    // has taken its picture of (a flip waits for the frame before it: pages.cpp). frameTaken is
    // signalled under frameLock as framesTaken grows.
    std::atomic<long> framesFlipped{0};
    std::atomic<long> framesTaken{0};
    std::atomic<long> frameWaitGaveUpAt{0};  // the flip whose wait ran out (pages.cpp)
    std::mutex frameLock;
    std::condition_variable frameTaken;
};

// The window table (window_table.cpp): a slot per window ever opened, by number; numbers are
// never reused. The record's handles are closed and the record freed when its last holder lets
// go.
extern std::atomic<int> BGI__WindowCount;
extern std::atomic<int> BGI__CurrentWindow;

// Whether a window number names a window that is open and not being closed.
bool BGI__IsOpenWindow(int number);
// Whether a window is current (open and not closed since it was made current).
bool BGI__HasCurrentWindow();

// With a window: that window's record (null before the window thread attached it). With null:
// the current window's record, held for the calling thread until it looks up another window or
// ends; with no current window the program shows the error box and ends with status 1.
WindowData* BGI__GetWindowDataPtr(HWND hwnd = nullptr);
// The current window's record, held as above, or null when no window is current.
WindowData* BGI__CurrentWindowData();
// The error box for a call that needs the current window and finds none; ends with status 1.
[[noreturn]] void BGI__ReportNoCurrentWindow();
// The record this thread looked up last (what BGI__ReleaseKorvexDC lets go of), or null.
WindowData* BGI__PinnedWindowData();
// Whether closegraph has begun to close the record's window.
bool BGI__IsClosing(const WindowData& data);
// The current window's record, else the newest open window's, held until BGI__LetGoOfWindow;
// null when no window is open. Unlike the lookups above it never ends the program, so it may be
// used while the process exits.
WindowData* BGI__HoldCurrentOrNewestWindow();
void BGI__LetGoOfWindow(WindowData* data);

// Opening: a slot for a new record, held by the table and the window thread; the thread lets go
// with BGI__ReleaseWindowSlot as it ends. BGI__AddWindow gives the slot its number and makes it
// current; a window that never opened has its slot discarded instead.
WindowSlot* BGI__NewWindowSlot(WindowData* data);
void BGI__ReleaseWindowSlot(WindowSlot* slot);
void BGI__DiscardWindowSlot(WindowSlot* slot);
int BGI__AddWindow(WindowSlot* slot);
// Closing: marks the window closing (no new holders, no longer current) and returns its record,
// or null when it is not open or another thread is closing it; BGI__FinishClosing lets go of the
// table's hold and the calling thread's pins.
WindowData* BGI__BeginClosing(int number);
void BGI__FinishClosing(WindowData* data);

// Takes the window's drawing lock, waiting at most kDrawLockWaitMs, and returns the active
// page's device context; null when the lock was not had in time or the window is being
// destroyed (then nothing is held and the caller must not draw).
HDC BGI__GetKorvexDC(HWND hwnd = nullptr);
// With null: lets go of the lock of the window this thread looked up last.
void BGI__ReleaseKorvexDC(HWND hwnd = nullptr);
// BGI__GetKorvexDC for a record already looked up.
HDC BGI__LockActivePage(WindowData& data);
// Under the drawing lock: gives a page that has just become active the pen and text colour that
// setcolor and setlinestyle gave the active page before it (pens.cpp).
void CatchUpPen(WindowData& data, HDC dc, int page);

// Asks for a repaint of a rectangle in the active page's logical coordinates (right and bottom
// exclusive), converted in place to device coordinates; null asks for the whole window. Takes
// the drawing lock for it: a call that holds it already asks through ActivePage::repaint.
void RefreshWindow(RECT* rect);

// The drawing-call frame: the active page under the drawing lock for as long as the object
// lives. When the lock could not be had in time, `dc` is null and the call draws nothing.
class ActivePage {
public:
    ActivePage() : ActivePage(*BGI__GetWindowDataPtr()) {}
    explicit ActivePage(WindowData& window) : data(&window), dc(BGI__LockActivePage(window)) {}
    ~ActivePage() {
        if (dc) platform::ReleaseMutex(data->drawMutex);
    }
    ActivePage(const ActivePage&) = delete;
    ActivePage& operator=(const ActivePage&) = delete;
    explicit operator bool() const { return dc != nullptr; }

    // RefreshWindow in this turn of the lock, for a call that has drawn on the page.
    void repaint(RECT* rect) const;

    WindowData* const data;
    const HDC dc;
};

// The window thread (given the record, which it holds until it ends) and its window procedure.
platform::DWORD BGI__ThreadInitWindow(void* data);
platform::LRESULT WndProc(HWND window, platform::UINT message, platform::WPARAM wParam,
                          platform::LPARAM lParam);
