// Clean-up that other parts of the layer attach to the end of a thread created by CreateThread
// (the window layer destroys the windows the thread still owns).
#pragma once

namespace platform {

using ThreadExitHook = void (*)();
void addThreadExitHook(ThreadExitHook hook);
void runThreadExitHooks();

}  // namespace platform
