// A small BGI program for the headless-run tests: it prints, one per line, every code getch (or
// kbhit and getch) returns, until the keyboard script ends the run. "picture FILE" first draws
// a known picture, the last part of it inside a viewport, and saves the whole window.
#include <graphics.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string scenario = argc > 1 ? argv[1] : "";
    initwindow(120, 80, "headless keys", 0, 0, false, scenario != "stays-open");
    if (scenario == "picture" && argc > 2) {
        setfillstyle(SOLID_FILL, RED);
        bar(10, 10, 50, 40);
        setviewport(60, 30, 120, 80, 1);
        setfillstyle(SOLID_FILL, GREEN);
        bar(0, 0, 20, 20);  // window pixels 60..79, 30..49
        writeimagefile(argv[2], 0, 0, 119, 79);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        if (scenario == "kbhit" && !kbhit()) continue;
        std::printf("%d\n", getch());
        std::fflush(stdout);
    }
}
