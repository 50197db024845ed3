// Every unit test runs its windows on the headless window system: no display is needed.
#include "platform/user/user.h"

static const bool headless = [] {
    platform::selectWindowSystem(platform::WindowSystem::Headless);
    return true;
}();
