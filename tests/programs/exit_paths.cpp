// A small BGI program for the exit-path tests: it opens windows, keeps them busy in the way the
// scenario named by its first argument asks, and ends the way a user's program would. The test
// (tests/x11/exit_x11_test.cpp) runs it as a process of its own, so the process's real exit and
// static clean-up are what is tested, with the sanitizers of the build watching.
#include <graphics.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Globals with destructors, as many a game keeps its board or snake in: the exit's static
// clean-up frees them, so a thread still drawing from them then reads freed memory.
std::vector<int> colours = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
std::string caption = "Korvex exit paths, drawing from globals";

// Draws one round into the current window from the globals.
void drawRound(int i) {
    for (int colour : colours) {
        setcolor(colour);
        line(i % 300, colour, 300 - i % 300, 200 - colour);
    }
    setfillstyle(SOLID_FILL, colours[std::size_t(i) % colours.size()]);
    bar(i % 250, i % 150, i % 250 + 50, i % 150 + 50);
    outtextxy(10, 10, caption.c_str());
    if (i % 50 == 0) swapbuffers();
}

[[noreturn]] void drawForever() {
    for (int i = 0;; ++i) drawRound(i);
}

// Tells the test the windows are up (it waits for this line before acting).
void ready() {
    std::printf("ready\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string scenario = argc > 1 ? argv[1] : "";
    const std::string title = "Korvex exit " + scenario;
    using namespace std::chrono_literals;

    if (scenario == "return-while-painting") {
        // Returns from main with two windows open right after a burst of drawing, so their
        // threads are still painting.
        initwindow(300, 200, (title + " a").c_str());
        initwindow(300, 200, title.c_str());
        ready();
        for (int window = 0; window < 2; ++window) {
            setcurrentwindow(window);
            for (int i = 0; i < 300; ++i) drawRound(i);
        }
        return 7;
    }
    if (scenario == "return-while-waiting") {
        // Returns from main while another thread waits in getch.
        initwindow(300, 200, title.c_str());
        std::thread([] { getch(); }).detach();
        ready();
        std::this_thread::sleep_for(200ms);
        return 5;
    }
    if (scenario == "drawing") {
        // Draws until the process is ended: by the user closing the window (closeExits), or by
        // the X server going away.
        initwindow(300, 200, title.c_str());
        ready();
        drawForever();
    }
    if (scenario == "waiting") {
        // The user closes the window (closeExits) while the program waits in getch and another
        // thread draws from the globals.
        initwindow(300, 200, title.c_str());
        std::thread(drawForever).detach();
        ready();
        getch();
        return 3;  // not reached: the close ends the process
    }
    if (scenario == "open") {
        // Says when it starts to open its window, draws, and closes it again. Without a window
        // (no display to be had) the drawing call ends the program.
        std::printf("opening\n");
        std::fflush(stdout);
        initwindow(300, 200, title.c_str());
        line(0, 0, 100, 100);
        ready();
        closegraph();
        return 0;
    }
    std::fprintf(stderr, "exit_paths: unknown scenario \"%s\"\n", scenario.c_str());
    return 2;
}
