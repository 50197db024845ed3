// One table per window system: what the rest of the layer asks of the system that shows its
// windows. Each system fills one in its own folder; which one is in use is chosen once per
// process (window_system.cpp), and nothing else asks which system it is, only what its table
// offers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../types.h"
#include "dialog_request.h"

namespace platform {

class MessageQueue;
class WindowBackend;

struct WindowSystem {
    // The connection of a thread that makes windows; null, with the last error set, when the
    // system cannot be reached.
    std::unique_ptr<WindowBackend> (*connect)(MessageQueue& queue);
    // The screen's size in pixels; false when it cannot be found out.
    bool (*screenSize)(int* width, int* height);
    // A modal box with the text and an OK button, shown without any window of the program's;
    // false when none can show. Null where the system has no such box.
    bool (*showMessageBox)(const char* text, const char* caption);
    // The built-in file dialog, used when no desktop dialog program is installed: it stays open
    // while `check` finds fault with the typed name. Null where the system has none.
    dialogs::Answer (*askFileName)(const dialogs::Request& request, const dialogs::Check& check);
    // The built-in list the Print dialog chooses from. Null where the system has none.
    dialogs::Answer (*askChoice)(const std::string& title, const std::vector<std::string>& items,
                                 const std::string& selected);
};

// The system that shows windows on a screen. Each build has exactly one, defined in that
// system's own folder.
extern const WindowSystem screenWindowSystem;

// The window system in use: the one selected, else the one the environment names
// (KORVEX_HEADLESS), else the screen's.
const WindowSystem& windowSystemInUse();
// Makes every window from now on use `system`; tests and benchmarks call it before the first
// window opens.
void selectWindowSystem(const WindowSystem& system);

}  // namespace platform
