/* An old console program in C with no graphics window: conio.h's getche reads single keys from
   the terminal without waiting for Enter and echoes them. It reads keys until 'q' and prints
   each code ("code N"). */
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
    return code == 'q' ? 0 : 1;
}
