/* An old DOS program in C: dos.h's delay, sleep and sound, with unistd.h included as well (both
   declare sleep). It prints how long delay(250) and sleep(1) took, in milliseconds. */
#include <dos.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

static long elapsedMs(const struct timespec *start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start->tv_sec) * 1000L + (now.tv_nsec - start->tv_nsec) / 1000000L;
}

int main(void) {
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    sound(440);
    delay(250);
    nosound();
    printf("delay %ld\n", elapsedMs(&start));
    clock_gettime(CLOCK_MONOTONIC, &start);
    sleep(1);
    printf("sleep %ld\n", elapsedMs(&start));
    return 0;
}
