// A small animation for the recording tests: a bar moves right one step per frame on a
// double-buffered window, and a last bar is drawn on the page shown. "record_animation FRAMES
// DELAY_MS END PICTURE" draws FRAMES frames DELAY_MS apart, saves the last one to PICTURE, prints
// "ran N" (the milliseconds from the first frame on) and ends as END says: return, exit, closegraph
// (then returns a little later) or getch (the key script, used up, closes the window).
#include <graphics.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const int frames = std::atoi(argv[1]);
    const int pause = std::atoi(argv[2]);
    const std::string end = argv[3];
    initwindow(160, 100, "record animation", 0, 0, true);
    std::printf("ready\n");
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        setfillstyle(SOLID_FILL, COLOR(30, 40, 60));
        bar(0, 0, 160, 100);
        setfillstyle(SOLID_FILL, frame % 2 ? YELLOW : LIGHTRED);
        bar(4 * frame, 30, 4 * frame + 20, 70);
        swapbuffers();
        delay(pause);
    }
    // A last touch drawn on the page shown: a present of a small rectangle.
    setactivepage(getvisualpage());
    setfillstyle(SOLID_FILL, GREEN);
    bar(120, 4, 150, 20);
    writeimagefile(argv[4], 0, 0, 159, 99, false);
    const auto ran = std::chrono::steady_clock::now() - start;
    std::printf("ran %lld\n",
                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(ran).count());
    std::fflush(stdout);
    if (end == "exit") std::exit(0);
    if (end == "closegraph") {
        closegraph();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (end == "getch") getch();
    return 0;
}
