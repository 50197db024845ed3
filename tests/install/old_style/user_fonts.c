/* A DOS program that loads its driver and fonts as Turbo-era programs did. The library has them
   built in: the calls answer so that the program goes on, and the text is drawn. */
#include <graphics.h>
#include <stdio.h>
#include <stdlib.h>

#include "ink.h"

static int huge_detect(void) { return 2; }
static char linked_driver[16], linked_font[16]; /* what BGIOBJ would have linked in */

int main(void) {
    int gd, gm = 2, errorcode, font, mine;
    gd = installuserdriver("SVGA256", huge_detect);
    if (registerbgidriver(linked_driver) < 0 || registerbgifont(linked_font) < 0) {
        printf("register failed\n");
        exit(1);
    }
    font = installuserfont("C:\\TC\\BGI\\LITT.CHR");
    mine = installuserfont("MYFONT.CHR");
    printf("buffer was %u\n", setgraphbufsize(8192));
    initgraph(&gd, &gm, "C:\\TC\\BGI");
    errorcode = graphresult();
    if (errorcode != grOk) {
        printf("Graphics error: %s\n", grapherrormsg(errorcode));
        exit(1);
    }
    printf("LITT.CHR is small font: %s, MYFONT.CHR is default: %s\n", font == SMALL_FONT ? "yes" : "no",
           mine == DEFAULT_FONT ? "yes" : "no");
    settextstyle(font, HORIZ_DIR, 4);
    outtextxy(10, 10, "Hello");
    printf("text drawn: %s\n", ink_in(0, 0, 300, 100).pixels > 20 ? "yes" : "no");
    printf("screen %dx%d\n", getmaxx() + 1, getmaxy() + 1);
    getch();
    closegraph();
    return 0;
}
