/* A DOS-era animation in C: conio.h's getch and kbhit read the window, dos.h's delay paces the
   frames and the PC speaker's sound and nosound beep along (through the desktop's sound server,
   or silently without one). */
#include <conio.h>
#include <dos.h>
#include <graphics.h>
#include <stdio.h>

#include "ink.h"

int main(void) {
    int gd = DETECT, gm, frame, key;
    initgraph(&gd, &gm, "");
    for (frame = 0; frame < 5; frame++) {
        setfillstyle(SOLID_FILL, LIGHTRED);
        bar(20 + frame * 40, 100, 50 + frame * 40, 130);
        sound(440 + frame * 110);
        delay(20);
        nosound();
    }
    printf("key waiting: %s\n", kbhit() ? "yes" : "no");
    key = getch();
    printf("key %c\n", key);
    printf("bars drawn: %d pixels\n", ink_in(0, 90, 639, 140).pixels);
    getch();
    closegraph();
    return 0;
}
