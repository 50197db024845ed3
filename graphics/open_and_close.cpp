// Opening and closing windows: initwindow starts a window's thread and waits until the window is
// up, initgraph opens one the size of a classic driver's mode, closegraph has the thread destroy
// the window and waits for it to end.
#include "scripted_input.h"
#include "snapshot.h"
#include "windowdata.h"

using namespace platform;

// The class every window of the library is made from (window_thread.cpp), registered by the first
// initwindow. Registration is tried once: a failure is reported then, and later windows fail
// at their creation instead.
static bool windowClassTried = false;

static bool registerWindowClass() {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_SAVEBITS | CS_DBLCLKS;
    windowClass.lpfnWndProc = WndProc;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kWindowClassName;
    if (RegisterClassExA(&windowClass) == 0) {
        showerrorbox(nullptr);
        return false;
    }
    return true;
}

int initwindow(int width, int height, const char* title, int left, int top, bool doubleBuffer,
               bool closeExits) {
    if (!windowClassTried) {
        windowClassTried = true;
        if (!registerWindowClass()) return -1;
    }

    auto* data = new WindowData;
    data->keyEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    data->readyEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    data->width = width;
    data->height = height;
    data->left = left;
    data->top = top;
    data->title = title ? title : "";
    // Stored before the window exists (not after it is up) so that a close request arriving
    // at once already sees the caller's choice.
    data->doubleBuffer = doubleBuffer;
    data->closeExits = closeExits;
    WindowSlot* slot = BGI__NewWindowSlot(data);

    DWORD threadId = 0;
    data->thread = CreateThread(nullptr, 0, BGI__ThreadInitWindow, data, 0, &threadId);
    if (!data->thread) {
        showerrorbox(nullptr);
        BGI__ReleaseWindowSlot(slot);  // the thread's hold, as it never ran
        BGI__DiscardWindowSlot(slot);
        return -1;
    }
    data->threadId = threadId;
    const HANDLE waits[2] = {data->thread, data->readyEvent};
    // The thread has let go of the record once its handle is signalled.
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
        CloseHandle(data->thread);
        BGI__DiscardWindowSlot(slot);
        return -1;
    }
    const int number = BGI__AddWindow(slot);
    startScriptedInput();
    writeEndSnapshotAtExit();

    graphdefaults();
    setcolor(BLACK);
    setfillstyle(SOLID_FILL, BLACK);
    bar(0, 0, width - 1, height - 1);
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, WHITE);
    return number;
}

// Client sizes of the classic drivers and modes; width 0 marks a mode the driver lacks.
static void classicModeSize(int driver, int mode, int* width, int* height) {
    struct Size {
        int width, height;
    };
    auto pick = [&](Size size) {
        *width = size.width;
        *height = size.height;
    };
    if (driver < DETECT || driver > PC3270) driver = CGA;  // unknown drivers take the CGA sizes
    pick({0, 0});
    switch (driver) {
        case CGA:
        case ATT400:
            if (mode >= 0 && mode <= 3) pick({320, 200});
            if (mode == 4) pick({640, 200});
            if (driver == ATT400 && mode == 5) pick({640, 400});
            break;
        case MCGA:
            if (mode >= 0 && mode <= 3) pick({320, 200});
            if (mode == 4) pick({640, 200});
            if (mode == 5) pick({640, 480});
            break;
        case EGA:
        case EGA64:
            if (mode == 0) pick({640, 200});
            if (mode == 1) pick({640, 350});
            break;
        case EGAMONO:
            pick({640, 350});
            break;  // any mode
        case IBM8514:
            if (mode == 0) pick({640, 480});
            if (mode == 1) pick({1024, 768});
            break;
        case HERCMONO:  // its one mode is the classic 720 by 348 monochrome screen
            if (mode == 0) pick({720, 348});
            break;
        case VGA:
            if (mode == 0) pick({640, 200});
            if (mode == 1) pick({640, 350});
            if (mode == 2) pick({640, 480});
            break;
        case PC3270:
            pick({720, 350});
            break;  // any mode
    }
}

void initgraph(int* driver, int* mode, const char*) {
    int driverNumber = driver ? *driver : DETECT;
    int modeNumber = mode ? *mode : 0;
    if (driverNumber == DETECT) {
        driverNumber = VGA;
        modeNumber = VGAHI;
        if (driver) *driver = driverNumber;
        if (mode) *mode = modeNumber;
    }
    int width, height;
    classicModeSize(driverNumber, modeNumber, &width, &height);
    initwindow(width, height, "Korvex", 0, 0, false, true);
    if (driverNumber < DETECT || driverNumber > PC3270)
        BGI__GetWindowDataPtr()->errorCode = grInvalidDriver;
}

void closegraph(int window) {
    if (window == CURRENT_WINDOW) {
        const int current = BGI__CurrentWindow;
        if (current >= 0) closegraph(current);
        return;
    }
    if (window == ALL_WINDOWS) {
        for (int k = 0; k < BGI__WindowCount; ++k) closegraph(k);
        return;
    }
    // Another thread's getch waiting on the window wakes and finds it closing; a drawing call
    // already past its lookup finds the pages gone and draws nothing.
    WindowData* data = BGI__BeginClosing(window);
    if (!data) return;
    writeEndSnapshotIfLastWindow(*data);
    SetEvent(data->keyEvent);
    SendMessageA(data->window, WM_DESTROY, 0, 0);
    // The destroy handling has posted the quit message; the thread now lets go of its window and
    // its connection. Wait for that, within the drawing lock's own limit.
    WaitForSingleObject(data->thread, kDrawLockWaitMs);
    CloseHandle(data->thread);
    data->thread = nullptr;
    BGI__FinishClosing(data);
}
