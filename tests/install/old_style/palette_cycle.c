/* An old palette trick in C: draw with palette numbers, then change what they show. Pixels
   already drawn keep their colour; what is drawn afterwards takes the new one. */
#include <graphics.h>
#include <stdio.h>

int main(void) {
    int gd = VGA, gm = VGAHI, c;
    struct palettetype pal;
    initgraph(&gd, &gm, "");
    getpalette(&pal);
    printf("palette size %d, brown is EGA %d, white is EGA %d\n", pal.size, pal.colors[BROWN], pal.colors[WHITE]);

    setcolor(RED);
    line(0, 10, 100, 10);
    setpalette(RED, EGA_LIGHTGREEN);
    line(0, 20, 100, 20);
    c = getpixel(50, 10);
    printf("old line: %d %d %d\n", RED_VALUE(c), GREEN_VALUE(c), BLUE_VALUE(c));
    c = getpixel(50, 20);
    printf("new line: %d %d %d\n", RED_VALUE(c), GREEN_VALUE(c), BLUE_VALUE(c));

    setrgbpalette(pal.colors[BROWN], 200, 100, 50);
    setfillstyle(SOLID_FILL, BROWN);
    bar(0, 30, 100, 40);
    c = getpixel(50, 35);
    printf("brown bar: %d %d %d\n", RED_VALUE(c), GREEN_VALUE(c), BLUE_VALUE(c));

    setallpalette(getdefaultpalette());
    line(0, 50, 100, 50);
    c = getpixel(50, 50);
    printf("restored red: %d %d %d\n", RED_VALUE(c), GREEN_VALUE(c), BLUE_VALUE(c));

    setpalette(MAXCOLORS + 1, EGA_WHITE);
    printf("bad entry: %s\n", grapherrormsg(graphresult()));
    printf("packed colour is RGB: %s\n", IS_RGB_COLOR(COLOR(1, 2, 3)) && !IS_BGI_COLOR(COLOR(1, 2, 3)) ? "yes" : "no");
    getch();
    closegraph();
    return 0;
}
