// A program written for Windows: windows.h, GetTickCount for its timing, PlaySound and Beep,
// MessageBox, two windows closed with the classic window numbers, colour values taken apart with
// the RGB helpers.
#include <windows.h>
#include <graphics.h>
#include <stdio.h>

int main() {
    int first = initwindow(200, 100, "First");
    int second = initwindow(200, 100, "Second");
    printf("second is current: %s\n", getcurrentwindow() == second ? "yes" : "no");

    DWORD start = GetTickCount();
    delay(100);
    DWORD took = GetTickCount() - start;
    printf("delay(100) took at least 100 ms: %s\n", took >= 100 ? "yes" : "no");

    int orange = COLOR(255, 128, 0);
    setfillstyle(SOLID_FILL, orange);
    bar(0, 0, 50, 50);
    int seen = getpixel(10, 10);
    printf("orange is %d %d %d\n", RED_VALUE(seen), GREEN_VALUE(seen), BLUE_VALUE(seen));

    // Sound calls answer at once with or without a sound server; these two can never play.
    printf("missing file plays: %s\n", PlaySound("missing.wav", NULL, SND_FILENAME | SND_ASYNC) ? "yes" : "no");
    printf("10 Hz beeps: %s\n", Beep(10, 50) ? "yes" : "no");
    PlaySound(NULL, NULL, 0);

    MessageBox(NULL, "Done drawing", "Info", MB_OK);
    closegraph(CURRENT_WINDOW);
    printf("after closing the current one: %s\n", getcurrentwindow() == NO_CURRENT_WINDOW ? "none" : "some");
    setcurrentwindow(first);
    getch();
    closegraph(ALL_WINDOWS);
    printf("after closing all: %s\n", getcurrentwindow() == NO_CURRENT_WINDOW ? "none" : "some");
    return 0;
}
