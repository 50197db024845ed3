// Pictures of a window taken for scripted runs: the visible page copied under the drawing lock,
// then written as a bitmap or PNG file with the lock let go, so the program draws on meanwhile.
#include "snapshot.h"

#include <strings.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

#include "capture.h"

using namespace platform;

namespace {

PictureFormat formatOf(const char* fileName) {
    const std::size_t length = std::strlen(fileName);
    return length >= 4 && strcasecmp(fileName + length - 4, ".png") == 0 ? PictureFormat::png
                                                                         : PictureFormat::bitmap;
}

// A copy of the visible page, or nothing when the lock was not had in time or the window's pages
// are gone.
std::optional<PageCopy> copyVisiblePage(WindowData& data) {
    if (WaitForSingleObject(data.drawMutex, kDrawLockWaitMs) != WAIT_OBJECT_0) return {};
    struct Release {
        HANDLE mutex;
        ~Release() { ReleaseMutex(mutex); }
    } release{data.drawMutex};
    const HDC page = data.window ? data.pageDC[data.visiblePage.load()] : nullptr;
    if (!page) return {};
    return std::optional<PageCopy>(std::in_place, page,
                                   CaptureRegion{0, 0, data.width - 1, data.height - 1});
}

const char* endSnapshotName() {
    const char* name = std::getenv("KORVEX_SNAPSHOT");
    return name && *name ? name : nullptr;
}

// The end picture's progress. Never destroyed: the exit's clean-up may run beside an end.
struct EndSnapshot {
    std::mutex lock;
    std::condition_variable written;
    enum { due, writing, done } state = due;
};
EndSnapshot& endSnapshot = *new EndSnapshot;
// How long a later end waits for the writer of the end picture before it goes on without it.
constexpr auto kEndSnapshotWait = std::chrono::seconds(6);

// The exit's end picture: the window is held while it is taken, as another thread may close it.
void writeEndSnapshotOfCurrentWindow() {
    if (!endSnapshotName()) return;
    if (WindowData* data = BGI__HoldCurrentOrNewestWindow()) {
        writeEndSnapshot(*data);
        BGI__LetGoOfWindow(data);
    }
}

}  // namespace

bool writeSnapshot(const char* fileName, WindowData& data) {
    bool saved = false;
    try {
        const std::optional<PageCopy> copy = copyVisiblePage(data);
        saved = copy && *copy && saveCopy(*copy, fileName, formatOf(fileName));
    } catch (const std::bad_alloc&) {
    }
    if (!saved) {
        std::fprintf(stderr, "Korvex: the picture %s could not be written.\n", fileName);
        std::fflush(stderr);
    }
    return saved;
}

void writeEndSnapshot(WindowData& data) {
    const char* name = endSnapshotName();
    if (!name) return;
    std::unique_lock guard(endSnapshot.lock);
    if (endSnapshot.state != EndSnapshot::due) {
        endSnapshot.written.wait_for(guard, kEndSnapshotWait,
                                     [] { return endSnapshot.state == EndSnapshot::done; });
        return;
    }
    endSnapshot.state = EndSnapshot::writing;
    guard.unlock();
    writeSnapshot(name, data);
    guard.lock();
    endSnapshot.state = EndSnapshot::done;
    endSnapshot.written.notify_all();
}

void writeEndSnapshotIfLastWindow(WindowData& closing) {
    if (!endSnapshotName()) return;
    for (int number = BGI__WindowCount.load() - 1; number >= 0; --number)
        if (BGI__IsOpenWindow(number)) return;
    writeEndSnapshot(closing);
}

void writeEndSnapshotAtExit() {
    static const bool registered = std::atexit(writeEndSnapshotOfCurrentWindow) == 0;
    (void)registered;
}
