// A homework-style chart title: text across and up the screen, a thick axis, scaled small text,
// every palette colour once. Written as such programs are, with the classic names.
#include <graphics.h>
#include <stdio.h>

#include "ink.h"

// Draws a chart title across and up the screen, a thick and a thin axis line, text at size 1 and
// at a user-set 3:1 size, and one bar per palette colour. It then measures the inked box of each
// region with ink_in and prints yes/no comparisons, waiting for a key before closing.
int main() {
    int gd = DETECT, gm;
    initgraph(&gd, &gm, "");

    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 3);
    outtextxy(20, 20, "Sales");
    settextstyle(SANS_SERIF_FONT, VERT_DIR, 3);
    outtextxy(560, 120, "Sales");

    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    line(100, 300, 400, 300);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    line(100, 350, 400, 350);

    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 1);
    outtextxy(20, 370, "x1");
    // With USER_CHAR_SIZE, the scale comes from setusercharsize: 3/1 across and 3/1 down.
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, USER_CHAR_SIZE);
    setusercharsize(3, 1, 3, 1);
    outtextxy(300, 340, "x3");

    for (int c = 0; c <= MAXCOLORS; c++) {
        setfillstyle(SOLID_FILL, c);
        bar(20 + c * 30, 440, 40 + c * 30, 460);
    }

    struct ink_box across = ink_in(0, 0, 300, 100);
    struct ink_box up = ink_in(500, 100, 639, 479);
    // Each box spans ten pixels either side of its line, so bottom - top + 1 counts that line's
    // drawn rows.
    struct ink_box thick = ink_in(200, 290, 210, 310);
    struct ink_box thin = ink_in(200, 340, 210, 360);
    struct ink_box plain = ink_in(0, 360, 290, 430);
    struct ink_box scaled = ink_in(300, 330, 639, 430);
    printf("across is wider than tall: %s\n", across.right - across.left > across.bottom - across.top ? "yes" : "no");
    printf("up is taller than wide: %s\n", up.bottom - up.top > up.right - up.left ? "yes" : "no");
    printf("thick line rows: %d, thin line rows: %d\n", thick.bottom - thick.top + 1, thin.bottom - thin.top + 1);
    printf("user size 3:1 at least twice as tall: %s\n",
           scaled.bottom - scaled.top >= 2 * (plain.bottom - plain.top) ? "yes" : "no");
    printf("last bar is white: %s\n", getpixel(20 + MAXCOLORS * 30 + 5, 450) == WHITE ? "yes" : "no");
    getch();
    closegraph();
    return 0;
}
