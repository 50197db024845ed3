/* The sound declarations, used from C as an old program would use them. Compiled only. */
#include "dos.h"
#include "mmsystem.h"

typedef BOOL (*PlaySoundCall)(LPCSTR, HMODULE, DWORD);

int playsEverything(const char* name) {
    const PlaySoundCall calls[] = {PlaySound, PlaySoundA};
    const DWORD flags = SND_SYNC | SND_ASYNC | SND_NODEFAULT | SND_MEMORY | SND_LOOP | SND_NOSTOP |
                        SND_PURGE | SND_ALIAS | SND_FILENAME | SND_RESOURCE | SND_ALIAS_ID;
    sound(440);
    nosound();
    return calls[0](name, NULL, flags) && calls[1](name, NULL, SND_ASYNC) && Beep(440, 100) == TRUE;
}
