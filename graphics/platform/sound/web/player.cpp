// Sound in the browser: the page has no sound server the library can reach yet, so every call
// fails at once, as on a desktop without one.
#include "../player.h"

namespace platform {

bool playWave(WaveSound, const WavePlayback&) {
    return false;
}

bool stopWave(bool) {
    return true;
}

bool playTone(unsigned, std::chrono::milliseconds) {
    return false;
}

void startTone(unsigned) {}

void stopTone() {}

}  // namespace platform
