// An old DOS-style program: conio.h's kbhit and getch read the graphics window's keys, getche
// echoes one, and the cursor, colour and cprintf calls write to the terminal. It prints each
// code it reads on a line of its own ("code N") and ends when it has read 'q' and one more key.
#include <conio.h>
#include <stdio.h>

int main() {
    initwindow(160, 120, "old conio keys");
    clrscr();
    gotoxy(3, 2);
    textcolor(RED);
    textbackground(LIGHTBLUE);
    cprintf("%d-%s", 7, "x");
    textcolor(WHITE);
    cputs("ab");
    putch('!');
    printf("\nready\n");
    fflush(stdout);
    for (;;) {
        while (!kbhit()) delay(5);  // the classic busy wait
        const int code = getch();
        printf("code %d\n", code);
        fflush(stdout);
        if (code == 'q') break;
    }
    const int echoed = getche();
    printf("\ngetche %d\n", echoed);
    closegraph();
    return 0;
}
