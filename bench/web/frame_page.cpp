// The browser side of the web benchmark (bench/web/web_bench.mjs), one page with two modes:
//   ?arg=frames  frame_bench's animation, endlessly, on an 800 by 600 double-buffered window;
//   ?arg=keys    latency_bench's program: a 320 by 240 window that answers each key with a 40 by
//                40 bar at (140, 100) whose colour alternates, until Escape.
#include <cstring>

#include "../frame_scene.h"

namespace {

void animate() {
    initwindow(FrameScene::kWidth, FrameScene::kHeight, "frame bench", 0, 0, true);
    const FrameScene scene;
    for (;;) scene.drawFrame();
}

void answerKeys() {
    initwindow(320, 240, "latency bench");
    bool lit = false;
    for (;;) {
        if (getch() == 27) break;
        lit = !lit;
        setfillstyle(SOLID_FILL, lit ? YELLOW : LIGHTBLUE);
        bar(140, 100, 180, 140);
    }
    closegraph();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "keys") == 0) {
        answerKeys();
    } else {
        animate();
    }
    return 0;
}
