// Primitives and fills: a small landscape made of lines, arcs, circles, polygons, bars and a
// flood fill, above a strip that shows the twelve built-in fill styles. Press any key to end.
#include <string>

#include "graphics.h"

int main() {
    initwindow(640, 480, "Shapes and fills");

    // The sky: one horizontal line per row, blending from deep blue to pale blue. COLOR makes a
    // colour from red, green and blue (0..255 each).
    for (int y = 0; y < 300; ++y) {
        setcolor(COLOR(20 + y / 3, 50 + y / 2, 120 + y / 3));
        line(0, y, 639, y);
    }

    // The sun: twelve thin pie slices make its rays, a filled circle its disc. Angles are in
    // degrees, counter-clockwise from three o'clock.
    setcolor(COLOR(255, 220, 120));
    setfillstyle(SOLID_FILL, COLOR(255, 230, 140));
    for (int angle = 0; angle < 360; angle += 30) pieslice(540, 80, angle, angle + 12, 62);
    setcolor(YELLOW);
    setfillstyle(SOLID_FILL, YELLOW);
    fillellipse(540, 80, 34, 34);

    // Two birds, each two arcs side by side.
    setcolor(COLOR(40, 40, 70));
    setlinestyle(SOLID_LINE, 0, 2);
    arc(150, 70, 20, 160, 12);
    arc(174, 70, 20, 160, 12);
    arc(230, 110, 20, 160, 9);
    arc(248, 110, 20, 160, 9);
    setlinestyle(SOLID_LINE, 0, 1);

    // Mountains: fillpoly closes the outline itself and fills it with the fill style.
    const int far[] = {0, 300, 90, 170, 170, 240, 280, 140, 400, 300};
    setcolor(COLOR(90, 110, 150));
    setfillstyle(SOLID_FILL, COLOR(90, 110, 150));
    fillpoly(5, far);
    const int snow[] = {250, 167, 280, 140, 310, 167, 295, 160, 280, 170, 265, 160};
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, WHITE);
    fillpoly(6, snow);

    // The meadow, and a pond: an ellipse outline, then floodfill paints everything inside it up
    // to pixels of the outline's colour.
    setfillstyle(SOLID_FILL, COLOR(70, 150, 60));
    bar(0, 300, 639, 400);
    setcolor(COLOR(20, 60, 140));
    ellipse(470, 350, 0, 360, 90, 26);
    setfillstyle(SOLID_FILL, COLOR(60, 120, 220));
    floodfill(470, 350, COLOR(20, 60, 140));

    // A house: bar paints a filled rectangle without an outline, rectangle draws an outline.
    setfillstyle(SOLID_FILL, COLOR(230, 200, 150));
    bar(120, 250, 240, 340);
    setcolor(COLOR(120, 70, 40));
    rectangle(120, 250, 240, 340);
    const int roof[] = {110, 252, 180, 200, 250, 252};
    setfillstyle(SOLID_FILL, COLOR(170, 50, 40));
    fillpoly(3, roof);
    setfillstyle(HATCH_FILL, COLOR(120, 70, 40));  // a latticed window
    bar(140, 270, 170, 300);
    setfillstyle(SOLID_FILL, COLOR(120, 70, 40));  // the door
    bar(195, 290, 220, 340);

    // A tree: a bar for the trunk, three overlapping filled circles for the crown.
    bar(300, 290, 312, 350);
    setcolor(COLOR(30, 100, 40));
    setfillstyle(SOLID_FILL, COLOR(40, 120, 50));
    fillellipse(295, 270, 24, 24);
    fillellipse(318, 265, 24, 24);
    fillellipse(306, 245, 22, 22);

    // A dashed fence along the meadow's front edge.
    setcolor(WHITE);
    setlinestyle(DASHED_LINE, 0, 1);
    line(0, 385, 639, 385);
    setlinestyle(SOLID_LINE, 0, 1);
    for (int x = 10; x < 640; x += 30) line(x, 375, x, 395);

    // The twelve fill styles, EMPTY_FILL (0) to CLOSE_DOT_FILL (11). Hatched styles show the
    // background colour between their lines, so it matches the strip.
    setfillstyle(SOLID_FILL, COLOR(20, 24, 48));
    bar(0, 401, 639, 479);
    setbkcolor(COLOR(20, 24, 48));
    settextjustify(CENTER_TEXT, TOP_TEXT);
    for (int style = EMPTY_FILL; style <= CLOSE_DOT_FILL; ++style) {
        const int left = 10 + style * 52;
        setfillstyle(style, LIGHTCYAN);
        bar(left, 412, left + 44, 452);
        setcolor(LIGHTGRAY);
        rectangle(left, 412, left + 44, 452);
        outtextxy(left + 22, 460, std::to_string(style).c_str());
    }

    getch();
    return 0;
}
