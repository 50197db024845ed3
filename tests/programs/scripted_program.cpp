// Small BGI programs of the kinds a scripted run drives, chosen by the first argument:
//   animation  draws a green column per frame while !kbhit(), then prints the key and marks red
//   game       a GetAsyncKeyState loop: a white marker moves while an arrow key is held, and each
//              press of the space bar adds a yellow tick
//   mouse      prints every click it finds (kind, x, y); a handler dots each left press yellow
//   handler    only the handler's dots: the program never looks for input
//   click      looks for a left click without pause, dots it yellow, then waits in getch
// Each prints "ready" once its window is open and runs until the script ends it.
#include <graphics.h>

#include <cstdio>
#include <string>

namespace {

void animation() {
    int frame = 0;
    while (!kbhit()) {
        setfillstyle(SOLID_FILL, GREEN);
        if (frame < getmaxx()) bar(frame, 0, frame + 1, 10);
        ++frame;
        delay(2);
    }
    std::printf("%d\n", getch());
    std::fflush(stdout);
    setfillstyle(SOLID_FILL, RED);
    bar(0, 20, 10, 30);
    for (;;) getch();
}

void game() {
    int x = 80, presses = 0;
    for (;;) {
        if (GetAsyncKeyState(VK_LEFT) & 0x8000) --x;
        if (GetAsyncKeyState(VK_RIGHT) & 0x8000) ++x;
        if (GetAsyncKeyState(VK_SPACE) & 1) ++presses;
        cleardevice();
        setfillstyle(SOLID_FILL, WHITE);
        bar(x, 20, x + 4, 24);
        setfillstyle(SOLID_FILL, YELLOW);
        for (int tick = 0; tick < presses; ++tick) bar(4 * tick, 40, 4 * tick + 2, 42);
        delay(3);
    }
}

void dot(int x, int y) {
    putpixel(x, y, YELLOW);
}

void mouse() {
    const struct {
        int kind;
        const char* name;
    } kinds[] = {{WM_LBUTTONDOWN, "left-down"},
                 {WM_LBUTTONUP, "left-up"},
                 {WM_LBUTTONDBLCLK, "double"},
                 {WM_RBUTTONDOWN, "right-down"},
                 {WM_MOUSEWHEEL, "wheel"}};
    for (const auto& k : kinds) setmousequeuestatus(k.kind, true);
    registermousehandler(WM_LBUTTONDOWN, dot);
    for (;;) {
        for (const auto& k : kinds) {
            while (ismouseclick(k.kind)) {
                int x, y;
                getmouseclick(k.kind, &x, &y);
                std::printf("%s %d %d\n", k.name, x, y);
                std::fflush(stdout);
            }
        }
        delay(3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    initwindow(160, 80, "scripted", 0, 0, false, true);
    std::printf("ready\n");
    std::fflush(stdout);
    if (kind == "animation") animation();
    if (kind == "game") game();
    if (kind == "mouse") mouse();
    if (kind == "click") {
        while (!ismouseclick(WM_LBUTTONDOWN)) {
        }
        int x, y;
        getmouseclick(WM_LBUTTONDOWN, &x, &y);
        dot(x, y);
        for (;;) getch();
    }
    if (kind == "handler") {
        registermousehandler(WM_LBUTTONDOWN, dot);
        for (;;) delay(10);
    }
    return 2;
}
