/* A DOS-style game loop in C: getch's 0 and then a KEY_ code steer a dot; q ends it. initwindow,
   closegraph and writeimagefile leave out their trailing arguments, as C++ programs may. */
#include <graphics.h>
#include <stdio.h>

int main(void) {
    int x = 150, y = 150, key;
    initwindow(300, 300);
    for (;;) {
        setcolor(YELLOW);
        circle(x, y, 5);
        key = getch();
        if (key == 'q') break;
        if (key != 0) continue;
        switch (getch()) {
        case KEY_UP: y -= 20; printf("KEY_UP\n"); break;
        case KEY_DOWN: y += 20; printf("KEY_DOWN\n"); break;
        case KEY_LEFT: x -= 20; printf("KEY_LEFT\n"); break;
        case KEY_RIGHT: x += 20; printf("KEY_RIGHT\n"); break;
        case KEY_HOME: printf("KEY_HOME\n"); break;
        case KEY_END: printf("KEY_END\n"); break;
        case KEY_PGUP: printf("KEY_PGUP\n"); break;
        case KEY_PGDN: printf("KEY_PGDN\n"); break;
        case KEY_INSERT: printf("KEY_INSERT\n"); break;
        case KEY_DELETE: printf("KEY_DELETE\n"); break;
        case KEY_F1: printf("KEY_F1\n"); break;
        case KEY_F9: printf("KEY_F9\n"); break;
        default: printf("other\n"); break;
        }
    }
    printf("dot drawn at %d,%d: %s\n", x, y, getpixel(x - 5, y) == YELLOW ? "yes" : "no");
    writeimagefile("arrow_keys.bmp");
    closegraph();
    printf("no window after closegraph(): %s\n", getcurrentwindow() == NO_CURRENT_WINDOW ? "yes" : "no");
    return 0;
}
