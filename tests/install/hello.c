/* A one-file C program built against the installed library: the header compiles as C. */
#include <graphics.h>
#include <stdio.h>

int main(void) {
    initwindow(200, 100, "hello", 0, 0, false, true);
    setcolor(YELLOW);
    circle(100, 50, 30);
    putpixel(5, 5, RED);
    outtextxy(10, 80, "hello from C");
    if (getpixel(5, 5) != RED) return 1;
    printf("C read key %d\n", getch());
    return 0;
}
