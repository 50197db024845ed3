// What the library plays: one WAV sound at a time (PlaySound's), one endless tone (the PC
// speaker's sound and nosound), and tones of a set length (Beep's), each on a stream of the
// sound server's that runs on the server connection's own thread. Without a server every call
// fails at once. Callable from any thread.
#pragma once

#include <chrono>

#include "wave.h"

namespace platform {

struct WavePlayback {
    bool loop = false;           // start again at the end, until stopped or replaced
    bool wait = false;           // return once the sound has played (not with loop)
    bool unlessPlaying = false;  // fail, and leave it alone, when a sound is playing
};

// Stops the WAV sound playing and plays `sound` instead. False without a server, when the
// server refuses the sound's format, or with unlessPlaying while a sound is playing.
bool playWave(WaveSound sound, const WavePlayback& how);
// Stops the WAV sound playing, if any; with unlessPlaying, fails instead when one is playing.
bool stopWave(bool unlessPlaying);

// Plays a tone for `length` and returns once it has played; false without a server.
bool playTone(unsigned frequency, std::chrono::milliseconds length);
// Starts the endless tone, or changes the frequency of the one playing; stopTone ends it.
void startTone(unsigned frequency);
void stopTone();

}  // namespace platform
