/* A C program that plots with <math.h> and never names the maths library: the pkg-config line
   brings it. */
#include <graphics.h>
#include <math.h>
#include <stdio.h>

int main(void) {
    int x, crossings = 0, last = 0;
    initwindow(360, 200, "Sine");
    setcolor(LIGHTGREEN);
    moveto(0, 100);
    for (x = 0; x < 360; x++) {
        int y = 100 - (int)(80 * sin(x * 3.14159265 / 90.0));
        lineto(x, y);
        if ((y < 100) != (last < 100) && x > 0) crossings++;
        last = y;
    }
    printf("crossings: %d\n", crossings);
    printf("peak drawn: %s\n", getpixel(45, 20) == LIGHTGREEN ? "yes" : "no");
    getch();
    closegraph();
    return 0;
}
