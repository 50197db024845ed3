// The sound calls of old programs: PlaySound and Beep (mmsystem.h) and the PC speaker's sound
// and nosound (dos.h). Each reads its arguments the way Windows or DOS did and hands the sound
// to the platform's player.
#include "dos.h"
#include "mmsystem.h"
#include "platform/sound/player.h"

namespace {

// Both of SND_RESOURCE's bits and SND_ALIAS_ID's own bit: the name is then a resource or a
// number, never a string to read.
constexpr DWORD kResourceBit = 0x00040000;
constexpr DWORD kAliasIdBit = 0x00100000;

constexpr DWORD kLowestBeep = 37;
constexpr DWORD kHighestBeep = 32767;

}  // namespace

BOOL PlaySoundA(LPCSTR name, HMODULE, DWORD flags) {
    const bool nostop = (flags & SND_NOSTOP) != 0;
    if (!name || (flags & SND_PURGE)) return platform::stopWave(nostop) ? TRUE : FALSE;
    if (flags & (kResourceBit | kAliasIdBit)) return FALSE;
    std::optional<platform::WaveSound> wave =
        (flags & SND_MEMORY) ? platform::readWaveImage(name) : platform::readWaveFile(name);
    if (!wave) return FALSE;
    platform::WavePlayback how;
    how.loop = (flags & SND_LOOP) != 0;
    // A looping sound would keep a waiting caller for ever: it plays as SND_ASYNC.
    how.wait = !(flags & SND_ASYNC) && !how.loop;
    how.unlessPlaying = nostop;
    return platform::playWave(std::move(*wave), how) ? TRUE : FALSE;
}

BOOL PlaySound(LPCSTR name, HMODULE module, DWORD flags) {
    return PlaySoundA(name, module, flags);
}

BOOL Beep(DWORD frequency, DWORD milliseconds) {
    if (frequency < kLowestBeep || frequency > kHighestBeep) return FALSE;
    return platform::playTone(frequency, std::chrono::milliseconds(milliseconds)) ? TRUE : FALSE;
}

void sound(unsigned int frequency) {
    if (frequency == 0)
        platform::stopTone();
    else
        platform::startTone(frequency);
}

void nosound(void) {
    platform::stopTone();
}
