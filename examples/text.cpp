// Text and fonts: the eleven fonts by name, text justified around a marked point, text running
// upwards, and the bgiout stream for numbers mixed with words. Press any key to end.
#include "graphics.h"

// A small cross marking the point that justified text is placed against.
void mark(int x, int y) {
    setcolor(LIGHTRED);
    line(x - 6, y, x + 6, y);
    line(x, y - 6, x, y + 6);
}

int main() {
    initwindow(640, 480, "Text and fonts");
    setbkcolor(COLOR(16, 20, 40));
    cleardevice();

    // Each font in turn, at size 2 (sizes run 1..10). Text cells are painted in the background
    // colour first, so text always reads well on it.
    const char* const names[] = {"DEFAULT_FONT",    "TRIPLEX_FONT",     "SMALL_FONT",
                                 "SANS_SERIF_FONT", "GOTHIC_FONT",      "SCRIPT_FONT",
                                 "SIMPLEX_FONT",    "TRIPLEX_SCR_FONT", "COMPLEX_FONT",
                                 "EUROPEAN_FONT",   "BOLD_FONT"};
    for (int font = DEFAULT_FONT; font <= BOLD_FONT; ++font) {
        setcolor(COLOR(120 + font * 12, 200 - font * 6, 255 - font * 10));
        settextstyle(font, 0, font == SMALL_FONT ? 5 : 2);
        outtextxy(20, 16 + font * 36, names[font]);
    }

    // Justification: settextjustify says which part of the text sits on the point given to
    // outtextxy. Three lines, each against the cross on its left, centre or right.
    settextstyle(SANS_SERIF_FONT, 0, 1);
    const int x = 480;
    const struct {
        int horizontal;
        const char* text;
    } lines[] = {
        {LEFT_TEXT, "LEFT_TEXT"}, {CENTER_TEXT, "CENTER_TEXT"}, {RIGHT_TEXT, "RIGHT_TEXT"}};
    for (int i = 0; i < 3; ++i) {
        const int y = 40 + i * 40;
        settextjustify(lines[i].horizontal, TOP_TEXT);
        setcolor(WHITE);
        outtextxy(x, y, lines[i].text);
        mark(x, y);
    }

    // Direction 1 turns text to read upwards; centred on both axes it turns about its middle.
    settextjustify(CENTER_TEXT, VCENTER_TEXT);
    settextstyle(GOTHIC_FONT, 1, 4);
    setcolor(YELLOW);
    outtextxy(600, 300, "Upwards");

    // Text measured before it is drawn: a box that fits it exactly. The justification is set
    // after the style, because it is worked out for the direction in force when it is set.
    settextstyle(TRIPLEX_FONT, 0, 3);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    const char* boxed = "Boxed";
    const int boxedWidth = textwidth(boxed);  // measured in the font set just above
    setcolor(LIGHTGREEN);
    outtextxy(400, 200, boxed);
    rectangle(396, 198, 404 + boxedWidth, 202 + textheight(boxed));

    // The bgiout stream: write with <<, then outstreamxy draws it line by line.
    settextstyle(SANS_SERIF_FONT, 0, 1);
    setcolor(LIGHTGRAY);
    bgiout << "This window is " << getmaxx() + 1 << " by " << getmaxy() + 1 << " pixels.\n"
           << "\"Boxed\" is " << boxedWidth << " pixels wide in TRIPLEX_FONT size 3.";
    outstreamxy(20, 418);

    getch();
    return 0;
}
