// A small BGI program for the end-picture tests: it draws a known picture and then ends the way
// its argument names, with no key script: "return" from main, "exit" (status 3), "closegraph"
// of its only window followed by more work without a window, or "two-windows", which opens a
// second window with another picture and makes the first current again before it returns.
#include <graphics.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// A bar of the colour at window pixels 10..50, 10..40, and a green one drawn in a viewport at
// window pixels 60..79, 30..49; the viewport stays set.
void drawPicture(int colour) {
    setfillstyle(SOLID_FILL, colour);
    bar(10, 10, 50, 40);
    setviewport(60, 30, 120, 80, 1);
    setfillstyle(SOLID_FILL, GREEN);
    bar(0, 0, 20, 20);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string ending = argc > 1 ? argv[1] : "";
    initwindow(120, 80, "snapshot ends");
    drawPicture(RED);
    if (ending == "two-windows") {
        initwindow(120, 80, "second window");
        drawPicture(BLUE);
        setcurrentwindow(0);
    }
    if (ending == "exit") std::exit(3);
    if (ending == "closegraph") {
        closegraph();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::printf("after\n");
    }
    return 0;
}
