// The X11 window system's table: each thread's own connection, the default screen's size, and the
// message box and dialogs built on windows of their own.
#include "../window_system.h"
#include "x11.h"

namespace platform {

const WindowSystem screenWindowSystem{
    .connect = &makeX11Backend,
    .screenSize = &x11ScreenSize,
    .showMessageBox = &showX11MessageBox,
    .askFileName = &dialogs::askBuiltInDialog,
    .askChoice = &dialogs::askBuiltInChoice,
};

}  // namespace platform
