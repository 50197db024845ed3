// The sound declarations, used from C++ as an old program would use them. Compiled only.
#include "dos.h"
#include "mmsystem.h"

bool playsEverything(const char* name) {
    BOOL (*const calls[])(LPCSTR, HMODULE, DWORD) = {PlaySound, PlaySoundA};
    const DWORD flags = SND_SYNC | SND_ASYNC | SND_NODEFAULT | SND_MEMORY | SND_LOOP | SND_NOSTOP |
                        SND_PURGE | SND_ALIAS | SND_FILENAME | SND_RESOURCE | SND_ALIAS_ID;
    sound(440);
    nosound();
    return calls[0](name, nullptr, flags) && calls[1](name, nullptr, SND_ASYNC) &&
           Beep(440, 100) == TRUE;
}
