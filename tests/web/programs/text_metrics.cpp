// Text for the browser tests: prints the width and height of a sample in each of the eleven
// fonts at several sizes and in both directions, then draws the sample in each font, so that a
// page's metrics can be compared with the same program's native run (equal) and its picture
// with the native snapshot (within a tolerance for the glyphs' edges). Waits for a key.
#include <graphics.h>

#include <cstdio>

int main() {
    initwindow(640, 480, "text metrics");
    const char* const sample = "Korvex Ag 09";
    for (int font = DEFAULT_FONT; font <= BOLD_FONT; ++font) {
        for (int direction : {HORIZ_DIR, VERT_DIR}) {
            for (int size : {1, 2, 4, 7}) {
                settextstyle(font, direction, size);
                std::printf("font %d direction %d size %d: %d x %d\n", font, direction, size,
                            textwidth(sample), textheight(sample));
            }
        }
    }
    setbkcolor(COLOR(250, 248, 240));
    cleardevice();
    for (int font = DEFAULT_FONT; font <= BOLD_FONT; ++font) {
        setcolor(font % 2 ? BLUE : COLOR(120, 30, 30));
        settextstyle(font, HORIZ_DIR, 2);
        outtextxy(10, 6 + 42 * font, sample);
    }
    setcolor(BLACK);
    settextstyle(TRIPLEX_FONT, VERT_DIR, 3);
    outtextxy(580, 470, sample);
    std::printf("drawn\n");
    std::fflush(stdout);
    getch();
    return 0;
}
