// Charts: a bar chart drawn inside a clipping viewport with 3-D bars and a dotted grid, and a pie
// chart of pie slices with a legend. Shows setviewport, bar3d, pieslice, sector and line styles.
// Press any key to end.
#include <string>

#include "graphics.h"

// Monthly rainfall in millimetres, and the colour of each bar.
const int kRain[] = {82, 64, 55, 41, 38, 30, 24, 35, 58, 96, 118, 101};
const char* const kMonths[] = {"J", "F", "M", "A", "M", "J", "J", "A", "S", "O", "N", "D"};

int main() {
    initwindow(640, 480, "Charts");
    setbkcolor(COLOR(245, 245, 240));
    cleardevice();  // paints the whole page in the background colour

    setcolor(COLOR(40, 40, 60));
    settextstyle(SANS_SERIF_FONT, 0, 2);
    settextjustify(CENTER_TEXT, TOP_TEXT);
    outtextxy(320, 10, "Rainfall over a year");

    // The bar chart lives in a viewport: coordinates below are relative to its top-left corner
    // (40, 60), and with clipping on nothing can be drawn outside it.
    setviewport(40, 60, 340, 420, 1);
    const int base = 330;  // the chart's zero line, in viewport coordinates

    // Grid lines every 20 mm, dotted, drawn wider than the viewport to show the clipping.
    setcolor(COLOR(170, 170, 190));
    setlinestyle(DOTTED_LINE, 0, 1);
    for (int mm = 20; mm <= 120; mm += 20) line(-50, base - mm * 5 / 2, 400, base - mm * 5 / 2);
    setlinestyle(SOLID_LINE, 0, 1);

    // One bar3d per month: the front face is filled with the fill style, the side and the top
    // are outlined with the pen.
    settextstyle(SMALL_FONT, 0, 6);
    for (int month = 0; month < 12; ++month) {
        const int left = 10 + month * 23;
        const int top = base - kRain[month] * 5 / 2;
        setcolor(COLOR(30, 60, 110));
        setfillstyle(SOLID_FILL, COLOR(60 + month * 12, 120 + month * 6, 220 - month * 8));
        bar3d(left, top, left + 14, base, 5, 1);
        outtextxy(left + 7, base + 8, kMonths[month]);
    }
    setcolor(COLOR(40, 40, 60));
    line(0, base, 299, base);

    // Back to the whole window: setviewport with clipping off and the origin at (0, 0). The
    // grid's labels go left of the chart, right-justified against it.
    setviewport(0, 0, getmaxx() + 1, getmaxy() + 1, 0);
    settextstyle(SMALL_FONT, 0, 5);
    settextjustify(RIGHT_TEXT, VCENTER_TEXT);
    for (int mm = 20; mm <= 120; mm += 20)
        outtextxy(34, 60 + base - mm * 5 / 2 + 4, std::to_string(mm).c_str());

    // The pie chart: one pieslice per season, each the share of the year's rain it had.
    const char* const seasons[] = {"Winter", "Spring", "Summer", "Autumn"};
    const int shades[] = {COLOR(90, 140, 230), COLOR(120, 200, 120), COLOR(250, 190, 80),
                          COLOR(220, 110, 80)};
    int seasonRain[4] = {kRain[11] + kRain[0] + kRain[1], kRain[2] + kRain[3] + kRain[4],
                         kRain[5] + kRain[6] + kRain[7], kRain[8] + kRain[9] + kRain[10]};
    const int total = seasonRain[0] + seasonRain[1] + seasonRain[2] + seasonRain[3];
    int angle = 90;  // start at twelve o'clock and go counter-clockwise
    setcolor(WHITE);
    setlinestyle(SOLID_LINE, 0, 2);
    for (int season = 0; season < 4; ++season) {
        const int sweep = season == 3 ? 450 - angle : seasonRain[season] * 360 / total;
        setfillstyle(SOLID_FILL, shades[season]);
        pieslice(490, 190, angle, angle + sweep, 110);
        angle += sweep;
    }
    // A sector is an elliptical pie slice: here a flat shadow under the pie.
    setlinestyle(SOLID_LINE, 0, 1);
    setcolor(COLOR(200, 200, 195));
    setfillstyle(SOLID_FILL, COLOR(215, 215, 210));
    sector(490, 320, 0, 360, 100, 12);

    // The legend: a small bar and the season's name for each slice.
    settextjustify(LEFT_TEXT, TOP_TEXT);
    settextstyle(SANS_SERIF_FONT, 0, 1);
    for (int season = 0; season < 4; ++season) {
        const int y = 350 + season * 28;
        setfillstyle(SOLID_FILL, shades[season]);
        bar(400, y, 418, y + 18);
        setcolor(COLOR(40, 40, 60));
        const std::string text = std::string(seasons[season]) + "  " +
                                 std::to_string(seasonRain[season] * 100 / total) + "%";
        outtextxy(428, y - 1, text.c_str());
    }

    getch();
    return 0;
}
