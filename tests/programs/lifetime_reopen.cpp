// A BGI program that closes its only window and opens another, for the test that runs it on an X
// server which resets when its last client leaves (tests/x11/window_lifetime_x11_test.cpp). It
// prints "ready" once the second window shows its picture, and ends at a key press.
#include <graphics.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// The one argument is how long to wait, in milliseconds, between closing and opening.
int main(int argc, char** argv) {
    if (initwindow(200, 150, "Korvex first window") < 0) return 3;
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, 199, 149);
    closegraph();
    std::this_thread::sleep_for(std::chrono::milliseconds(argc > 1 ? std::atoi(argv[1]) : 0));
    if (initwindow(200, 150, "Korvex reopened window") < 0) return 4;
    setfillstyle(SOLID_FILL, RED);
    bar(20, 20, 179, 129);
    std::printf("ready\n");
    std::fflush(stdout);
    getch();
    closegraph();
    return 0;
}
