// Pictures of a window taken for scripted runs.
#include "snapshot.h"

#include <atomic>
#include <cstdlib>

bool writeSnapshot(const char* fileName, WindowData& data) {
    writeimagefile(fileName, 0, 0, data.width - 1, data.height - 1, false, data.window);
    return true;
}

void writeEndSnapshot(WindowData& data) {
    static std::atomic<bool> written{false};
    const char* name = std::getenv("KORVEX_SNAPSHOT");
    if (!name || !*name || written.exchange(true)) return;
    writeSnapshot(name, data);
}
