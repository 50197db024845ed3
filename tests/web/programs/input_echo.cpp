// Input for the browser tests: prints every code getch returns and every mouse press, release
// and double click (kind, x, y), one a line, until Esc, which ends it with status 0. Its window
// ends the program when closed.
#include <graphics.h>

#include <cstdio>

int main() {
    initwindow(320, 200, "input echo");
    setbkcolor(COLOR(40, 40, 60));
    cleardevice();
    struct Kind {
        int message;
        const char* name;
    } const kinds[] = {
        {WM_LBUTTONDOWN, "left down"},     {WM_LBUTTONUP, "left up"},
        {WM_LBUTTONDBLCLK, "left double"}, {WM_RBUTTONDOWN, "right down"},
        {WM_RBUTTONUP, "right up"},        {WM_RBUTTONDBLCLK, "right double"},
        {WM_MBUTTONDOWN, "middle down"},   {WM_MBUTTONUP, "middle up"},
    };
    for (const Kind& kind : kinds) setmousequeuestatus(kind.message, true);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        for (const Kind& kind : kinds) {
            while (ismouseclick(kind.message)) {
                int x, y;
                getmouseclick(kind.message, x, y);
                std::printf("%s %d %d\n", kind.name, x, y);
            }
        }
        while (kbhit()) {
            const int code = getch();
            std::printf("key %d\n", code);
            if (code == 27) return 0;
        }
        std::fflush(stdout);
        delay(5);
    }
}
