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

#include "snapshot_picture.h"

int main(int argc, char** argv) {
    const std::string ending = argc > 1 ? argv[1] : "";
    initwindow(120, 80, "snapshot ends");
    drawSnapshotPicture(RED);
    if (ending == "two-windows") {
        initwindow(120, 80, "second window");
        drawSnapshotPicture(BLUE);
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
