// Timing and sound calls of DOS-era programs. delay is the library's own (graphics.h); sleep is
// the C library's (<unistd.h>), whole seconds as classically. The PC speaker calls sound and
// nosound are accepted and do nothing: the library makes no sound.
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

#ifdef __cplusplus
}  // extern "C"
#endif

// Silent: would start the PC speaker at the frequency in hertz.
static inline void sound(unsigned int frequency) { (void)frequency; }
// Silent: would stop the PC speaker.
static inline void nosound(void) {}

#endif  // KORVEX_DOS_H
