/* An old Windows-style BGI program in C that includes only graphics.h and calls what such
   programs take for granted: GetSystemMetrics, itoa, Sleep and MessageBoxA. It prints the
   screen size, a number written by itoa, and what the message box returned. */
#include <graphics.h>
#include <stdio.h>

int main(void) {
    char number[40];
    int answer;
    initwindow(120, 80, "old calls", 0, 0, false, true);
    printf("screen %d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    printf("itoa %s\n", itoa(-255, number, 10));
    Sleep(20);
    printf("ready\n");
    fflush(stdout);
    answer = MessageBoxA(NULL, "Game saved.", "old calls box", MB_OK | MB_ICONINFORMATION);
    printf("box %d\n", answer);
    closegraph(-1);
    return 0;
}
