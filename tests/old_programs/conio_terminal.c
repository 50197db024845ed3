/* An old console program in C with no graphics window: conio.h's getche reads single keys from
   the terminal without waiting for Enter and echoes them. It reads keys until 'q' and prints
   each code ("code N"); then one key with getch ("getch N", not echoed), one more once kbhit
   sees it waiting ("kbhit N"), and an extended key's two codes ("extended 0 N"). */
#include <conio.h>
#include <stdio.h>

int main(void) {
    int code;
    printf("ready\n");
    fflush(stdout);
    do {
        code = getche();
        printf(" code %d\n", code);
        fflush(stdout);
    } while (code != 'q' && code != EOF);
    if (code != 'q') return 1;
    printf("getch %d\n", getch());
    fflush(stdout);
    while (!kbhit()) {
    }
    printf("kbhit %d\n", getch());
    fflush(stdout);
    code = getch();
    printf("extended %d %d\n", code, getch());
    return 0;
}
