/* An old-style program in C making the sound calls: PlaySound and Beep from mmsystem.h, sound
   and nosound from dos.h. Built as C99 with every warning an error, it also shows that the two
   headers serve C programs.

     sound_calls calls WAVFILE    makes each call once; prints its name, what it returned (-1
                                  for the calls that return nothing) and how long it took in ms
     sound_calls return WAVFILE   starts a looping sound and a tone, prints "ready" and returns
                                  from main while both play
     sound_calls exit WAVFILE     the same, ending with exit(0)
     sound_calls window WAVFILE   the same with a window open, ending in getch: in a headless
                                  run without keys the window is closed as a user would
   A third argument, "quiet", ends the same way without making a sound (the times to compare). */
#define _POSIX_C_SOURCE 200809L
#include <dos.h>
#include <graphics.h>
#include <mmsystem.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

static void report(const char* call, int result, double start) {
    printf("%s %d %.1f\n", call, result, now_ms() - start);
    fflush(stdout);
}

/* The whole file, for SND_MEMORY; null when it cannot be read. */
static char* read_file(const char* path) {
    FILE* file = fopen(path, "rb");
    char* bytes = NULL;
    long size;
    if (!file) return NULL;
    if (fseek(file, 0, SEEK_END) == 0 && (size = ftell(file)) > 0 &&
        fseek(file, 0, SEEK_SET) == 0) {
        bytes = malloc((size_t)size);
        if (bytes && fread(bytes, 1, (size_t)size, file) != (size_t)size) {
            free(bytes);
            bytes = NULL;
        }
    }
    fclose(file);
    return bytes;
}

static void make_each_call(const char* wave) {
    char* image = read_file(wave);
    double start;
    start = now_ms();
    report("PlaySound-sync", PlaySound(wave, NULL, SND_SYNC | SND_FILENAME), start);
    start = now_ms();
    report("PlaySound-async", PlaySound(wave, NULL, SND_ASYNC | SND_FILENAME), start);
    start = now_ms();
    report("PlaySoundA-loop", PlaySoundA(wave, NULL, SND_ASYNC | SND_LOOP), start);
    start = now_ms();
    report("PlaySound-memory", PlaySound(image, NULL, SND_MEMORY | SND_SYNC), start);
    start = now_ms();
    report("PlaySound-null", PlaySound(NULL, NULL, 0), start);
    start = now_ms();
    report("Beep", Beep(440, 300), start);
    start = now_ms();
    sound(440);
    report("sound", -1, start);
    start = now_ms();
    nosound();
    report("nosound", -1, start);
    free(image);
}

int main(int argc, char** argv) {
    const char* mode = argc > 2 ? argv[1] : "";
    const char* wave = argc > 2 ? argv[2] : "";
    if (strcmp(mode, "calls") == 0) {
        make_each_call(wave);
        return 0;
    }
    if (strcmp(mode, "window") == 0) initwindow(120, 80, "sound calls", 0, 0, false, true);
    if (argc > 3 && strcmp(argv[3], "quiet") == 0) {
        printf("playing 1\n");
    } else {
        printf("playing %d\n", PlaySound(wave, NULL, SND_ASYNC | SND_LOOP));
        sound(523);
    }
    printf("ready\n");
    fflush(stdout);
    if (strcmp(mode, "exit") == 0) exit(0);
    if (strcmp(mode, "window") == 0) getch();
    return 0;
}
