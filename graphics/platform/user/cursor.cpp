// The cursor a thread chose. Nothing is shown: the window system keeps its own pointer.
#include "user.h"

namespace platform {

namespace {
thread_local HCURSOR chosen = nullptr;
}  // namespace

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = chosen;
    chosen = cursor;
    return previous;
}

}  // namespace platform
