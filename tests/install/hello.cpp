// A one-file C++ program as a new user writes it, built against the installed library.
#include <graphics.h>

#include <cstdio>

int main() {
    initwindow(200, 100, "hello");
    setcolor(YELLOW);
    circle(100, 50, 30);
    putpixel(5, 5, RED);
    bgiout << "hello from C++";
    outstreamxy(10, 80);
    if (getpixel(5, 5) != RED) return 1;
    std::printf("C++ read key %d\n", getch());
    return 0;
}
