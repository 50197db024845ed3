// Timing and sound calls of DOS-era programs. delay is the library's own (graphics.h); sleep is
// the C library's (<unistd.h>), whole seconds as classically. The PC speaker's sound and nosound
// play a tone through the desktop's sound server, and do nothing where there is none.
#ifndef KORVEX_DOS_H
#define KORVEX_DOS_H

#include <unistd.h>

#ifndef KORVEX_API
#define KORVEX_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Suspends the calling thread for that many milliseconds; windows stay responsive meanwhile.
KORVEX_API void delay(int milliseconds);

// Starts a tone of that frequency in hertz, which plays until nosound; while one plays, changes
// its frequency. sound(0) is nosound. Returns at once.
KORVEX_API void sound(unsigned int frequency);
// Stops the tone. Returns at once.
KORVEX_API void nosound(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // KORVEX_DOS_H
