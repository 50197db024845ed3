// Sound calls of programs written for Windows: PlaySound plays a WAV file (or a WAV image in
// memory) and Beep a tone, through the desktop's sound server. Without a server they fail at
// once and the program goes on. Sounds play on a thread of their own: only PlaySound with
// SND_SYNC and Beep wait, and only in the calling thread, until they have played.
#ifndef KORVEX_MMSYSTEM_H
#define KORVEX_MMSYSTEM_H

#include "wintypes.h"

// PlaySound's flags. SND_SYNC (0) waits until the sound has played; SND_ASYNC returns at once,
// and with SND_LOOP the sound repeats until the next PlaySound. SND_NOSTOP fails, leaving it
// alone, when a sound is playing. SND_MEMORY: the name points to a WAV file's image in memory.
// A name is a file name with or without SND_FILENAME; SND_ALIAS names are taken as file names
// too (there are no system sounds to name). SND_PURGE stops the sound playing. SND_NODEFAULT
// is accepted: no default sound is played in any case. SND_RESOURCE and SND_ALIAS_ID name
// things that do not exist here, and PlaySound with them fails.
#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010
#define SND_PURGE 0x0040
#define SND_ALIAS 0x00010000
#define SND_FILENAME 0x00020000
#define SND_RESOURCE 0x00040004
#define SND_ALIAS_ID 0x00110000

#ifdef __cplusplus
extern "C" {
#endif

// Stops the sound playing and plays the named WAV file (PCM of 8, 16, 24 or 32 bits or 32-bit
// float, any number of channels up to 8, any rate). TRUE once the sound has started (with
// SND_SYNC, once it has played); FALSE for a file that cannot be read or played, with no sound
// server, or with SND_NOSTOP while a sound plays. A null name stops the sound playing and
// returns TRUE. The module is not used.
KORVEX_API BOOL PlaySound(LPCSTR name, HMODULE module, DWORD flags);
KORVEX_API BOOL PlaySoundA(LPCSTR name, HMODULE module, DWORD flags);

// Plays a tone of `frequency` hertz (37 to 32767) for `milliseconds` and returns once it has
// played: TRUE, or FALSE (at once) for a frequency out of range or with no sound server.
KORVEX_API BOOL Beep(DWORD frequency, DWORD milliseconds);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // KORVEX_MMSYSTEM_H
