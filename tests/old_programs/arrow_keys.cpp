// An old Windows-style game loop: it polls GetAsyncKeyState for the arrow keys and the space bar
// and GetKeyState for the A key, and prints what it sees change: "LEFT pressed" when a press is
// reported (the low bit), "LEFT down" / "LEFT up" when the high bit comes and goes, "A toggled N"
// when A's toggle bit changes. Escape ends it.
#include <graphics.h>
#include <stdio.h>

struct Watched {
    int key;
    const char *name;
    bool down;
};

int main() {
    initwindow(160, 120, "old arrow keys");
    printf("ready\n");
    fflush(stdout);
    Watched keys[] = {{VK_LEFT, "LEFT", false},
                      {VK_UP, "UP", false},
                      {VK_RIGHT, "RIGHT", false},
                      {VK_DOWN, "DOWN", false},
                      {VK_SPACE, "SPACE", false}};
    int toggled = GetKeyState('A') & 1;
    while (!(GetAsyncKeyState(VK_ESCAPE) & 0x8001)) {
        for (Watched &watched : keys) {
            const short state = GetAsyncKeyState(watched.key);
            if (state & 1) printf("%s pressed\n", watched.name);
            const bool down = (state & 0x8000) != 0;
            if (down != watched.down) printf("%s %s\n", watched.name, down ? "down" : "up");
            watched.down = down;
        }
        const int nowToggled = GetKeyState('A') & 1;
        if (nowToggled != toggled) printf("A toggled %d\n", nowToggled);
        toggled = nowToggled;
        fflush(stdout);
        Sleep(5);
    }
    closegraph();
    return 0;
}
