// Drawing scenes for the browser tests, no text in them: `scenes NAME` draws the scene in a
// 320 x 240 window and waits for a key, so that the page's picture can be compared pixel for
// pixel with the same program's headless snapshot.
#include <graphics.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Each of the five styles is drawn twice, thin with pattern 0xF0F0 and thick with 0xCCCC, so both
// widths of every style end up in the picture.
void lines() {
    const int styles[] = {SOLID_LINE, DOTTED_LINE, CENTER_LINE, DASHED_LINE, USERBIT_LINE};
    for (int i = 0; i < 5; ++i) {
        setcolor(1 + i);
        setlinestyle(styles[i], 0xF0F0, NORM_WIDTH);
        line(10, 10 + 12 * i, 150, 20 + 12 * i);
        setlinestyle(styles[i], 0xCCCC, THICK_WIDTH);
        // The right-hand lines slope opposite ways: for i = 0 they run from y = 10 down to y = 70,
        // and for i = 4 from y = 58 up to y = 22, so they cross.
        line(170, 10 + 12 * i, 310, 70 - 12 * i);
    }
    // Back to solid, thin lines so that the rectangle, zigzag and relative lines below are not
    // patterned.
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setcolor(COLOR(250, 200, 40));
    rectangle(10, 80, 150, 150);
    const int zigzag[] = {170, 150, 200, 90, 230, 150, 260, 90, 290, 150};
    // Five points give four segments; drawpoly does not join the last point back to the first, so
    // the zigzag stays open.
    drawpoly(5, zigzag);
    moveto(20, 230);
    // Starting at (20, 230), even steps go up 40 and odd steps go down 40; after 14 steps the pen
    // ends at (300, 230).
    for (int i = 0; i < 14; ++i) linerel(20, i % 2 ? 40 : -40);
    // The two white lines are XORed over what is already drawn, and COPY_PUT is restored after
    // them.
    setwritemode(XOR_PUT);
    setcolor(WHITE);
    line(0, 160, 319, 239);
    line(0, 161, 319, 238);
    setwritemode(COPY_PUT);
}

void curves() {
    // The radii are 5, 14, ... 59, and the next value, 68, ends the loop; r % 15 + 1 gives colours
    // 6, 15, 9, 3, 12, 6, 15.
    for (int r = 5; r < 60; r += 9) {
        setcolor(r % 15 + 1);
        circle(70, 70, r);
    }
    setcolor(LIGHTGREEN);
    arc(220, 70, 30, 300, 50);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    setcolor(YELLOW);
    // The start angle is larger than the end angle. This arc and the ellipse after it are drawn
    // thick.
    arc(220, 70, 200, 100, 35);
    ellipse(90, 180, 0, 360, 80, 40);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setcolor(LIGHTMAGENTA);
    ellipse(250, 180, 45, 270, 50, 30);
    // The pixels form a 7-pixel grid, each coloured by its own x and y.
    for (int y = 130; y < 240; y += 7)
        for (int x = 180; x < 320; x += 7) putpixel(x, y, COLOR(x % 256, y % 256, 128));
}

void fills() {
    // There is one bar per fill style, each 20 pixels wide at 25-pixel steps, filled with colour
    // style + 1.
    for (int style = EMPTY_FILL; style <= CLOSE_DOT_FILL; ++style) {
        setfillstyle(style, style + 1);
        bar(10 + 25 * style, 10, 30 + 25 * style, 50);
    }
    const char checks[8] = {'\xF0', '\xF0', '\xF0', '\xF0', '\x0F', '\x0F', '\x0F', '\x0F'};
    setfillpattern(checks, LIGHTCYAN);
    bar(10, 60, 70, 110);
    // This white is the current drawing colour for the filled ellipse that follows.
    setcolor(WHITE);
    setfillstyle(HATCH_FILL, LIGHTRED);
    fillellipse(120, 85, 40, 25);
    // The ten points of a five-pointed star; fillpoly closes it back to the first point.
    const int star[] = {220, 60,  232, 95,  270, 95,  240, 115, 250, 150,
                        220, 128, 190, 150, 200, 115, 170, 95,  208, 95};
    setfillstyle(SOLID_FILL, YELLOW);
    fillpoly(10, star);
    setfillstyle(INTERLEAVE_FILL, GREEN);
    pieslice(60, 180, 30, 300, 45);
    setfillstyle(WIDE_DOT_FILL, BROWN);
    sector(160, 190, 90, 360, 50, 30);
    setfillstyle(LTSLASH_FILL, BLUE);
    bar3d(230, 170, 290, 230, 12, 1);
    setcolor(LIGHTBLUE);
    circle(290, 60, 20);
    setfillstyle(SOLID_FILL, MAGENTA);
    // The fill starts at the circle's centre and stops at the light blue circle drawn just before
    // it.
    floodfill(290, 60, LIGHTBLUE);
}

void viewport() {
    setbkcolor(COLOR(30, 40, 60));
    cleardevice();
    // With clipping on, viewport coordinates start at (40, 30). The ellipse centred at 0,0 and the
    // line and rectangle that run past the edges are cut at the viewport.
    setviewport(40, 30, 200, 150, 1);
    setfillstyle(SOLID_FILL, RED);
    fillellipse(0, 0, 70, 50);
    setcolor(YELLOW);
    line(-20, 130, 200, -10);
    rectangle(100, 60, 400, 300);
    setviewport(220, 40, 300, 200, 1);
    setbkcolor(COLOR(200, 220, 250));
    // This clears only the second viewport, in the new background colour.
    clearviewport();
    setcolor(BLACK);
    circle(40, 80, 60);
    // Back to the whole window, with clipping off, for the last line.
    setviewport(0, 0, 319, 239, 0);
    setcolor(WHITE);
    line(0, 239, 319, 160);
}

void images() {
    setfillstyle(SOLID_FILL, COLOR(40, 60, 110));
    bar(0, 0, 40, 40);
    setfillstyle(SOLID_FILL, COLOR(250, 180, 60));
    fillellipse(20, 20, 14, 10);
    // The tile covers 0..40 in both directions, 41 pixels each way, and imagesize gives its buffer
    // size.
    std::vector<char> tile(imagesize(0, 0, 40, 40));
    getimage(0, 0, 40, 40, tile.data());
    setfillstyle(SOLID_FILL, COLOR(90, 200, 120));
    // The green ground lies under both rows of puts, so each operation combines the tile with
    // green.
    bar(0, 60, 319, 239);
    const int ops[] = {COPY_PUT, XOR_PUT, OR_PUT, AND_PUT, NOT_PUT};
    for (int i = 0; i < 5; ++i) {
        putimage(10 + 60 * i, 80, tile.data(), ops[i]);
        putimage(30 + 60 * i, 160, tile.data(), ops[i]);
    }
    // The tile spans x 290..330 and y 200..240, so it runs past both the right and the bottom
    // edge.
    putimage(290, 200, tile.data(), COPY_PUT);  // partly off the page
}

// Drawn on the hidden page and then shown: the page shows page 1, never page 0's picture.
void pages() {
    setfillstyle(SOLID_FILL, RED);
    bar(0, 0, 319, 239);
    setactivepage(1);
    setbkcolor(COLOR(20, 20, 30));
    cleardevice();
    setfillstyle(SOLID_FILL, COLOR(60, 160, 230));
    bar(40, 40, 280, 200);
    setcolor(WHITE);
    circle(160, 120, 60);
    setvisualpage(1);
}

struct Scene {
    const char* name;
    void (*draw)();
};

const Scene kScenes[] = {{"lines", lines},       {"curves", curves}, {"fills", fills},
                         {"viewport", viewport}, {"images", images}, {"pages", pages}};

}  // namespace

// A scene runs only when there is exactly one argument naming it. getch keeps the picture up until
// a key arrives. Anything else prints usage and returns 2.
int main(int argc, char** argv) {
    for (const Scene& scene : kScenes) {
        if (argc != 2 || std::strcmp(argv[1], scene.name) != 0) continue;
        initwindow(320, 240, scene.name);
        scene.draw();
        getch();
        return 0;
    }
    std::fprintf(stderr, "usage: scenes lines|curves|fills|viewport|images|pages\n");
    return 2;
}
