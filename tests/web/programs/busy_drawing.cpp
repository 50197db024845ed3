// For the browser tests: draws for ever in a tight loop, never asking for input and never
// waiting, so that a test can see the page still answer and show pictures, and end the program
// with its window's close button.
#include <graphics.h>

int main() {
    initwindow(320, 200, "busy drawing");
    for (unsigned frame = 0;; ++frame) {
        setcolor(int(frame % 15) + 1);
        line(int(frame % 320), 0, 319 - int(frame % 320), 199);
    }
}
