// Keys and mouse: a sketch pad. The arrow keys draw lines, the digits 1 to 9 pick a colour,
// other keys are written in the panel; a left click stamps a star, a right click clears the
// pad, and the mouse position is shown as it moves. Press Esc to end.
#include <atomic>
#include <string>

#include "graphics.h"

constexpr int kStep = 20;  // how far one arrow key moves the pen
constexpr int kPadBottom = 400;

// Counted by a mouse handler, which runs on the window's own thread: it only counts, quickly,
// and the program's thread shows the count.
std::atomic<int> moves{0};
void countMove(int, int) {
    ++moves;
}

// Shows a line of text in the panel below the pad, replacing what was there.
void showLine(int row, const std::string& text) {
    setfillstyle(SOLID_FILL, COLOR(30, 30, 40));
    bar(0, kPadBottom + 8 + row * 22, 640, kPadBottom + 28 + row * 22);
    setcolor(LIGHTGRAY);
    outtextxy(12, kPadBottom + 10 + row * 22, text.c_str());
}

void clearPad() {
    setfillstyle(SOLID_FILL, COLOR(250, 248, 240));
    bar(0, 0, 640, kPadBottom);
}

// A five-pointed star centred at (x, y).
void star(int x, int y, int colour) {
    const int points[] = {x, y - 14, x + 4, y - 4,  x + 14, y - 4, x + 6,  y + 3, x + 9, y + 13,
                          x, y + 7,  x - 9, y + 13, x - 6,  y + 3, x - 14, y - 4, x - 4, y - 4};
    setcolor(colour);
    setfillstyle(SOLID_FILL, colour);
    fillpoly(10, points);
}

// The name of the key an extended code stands for (the second code after a 0).
const char* extendedName(int code) {
    switch (code) {
        case 72:
            return "Up";
        case 80:
            return "Down";
        case 75:
            return "Left";
        case 77:
            return "Right";
        case 71:
            return "Home";
        case 79:
            return "End";
        case 73:
            return "PgUp";
        case 81:
            return "PgDn";
        case 82:
            return "Insert";
        case 83:
            return "Delete";
        default:
            return code >= 59 && code <= 67 ? "a function key" : "another key";
    }
}

int main() {
    initwindow(640, 480, "Keys and mouse");
    setbkcolor(COLOR(30, 30, 40));  // behind the panel's text
    setfillstyle(SOLID_FILL, COLOR(30, 30, 40));
    bar(0, kPadBottom, 640, 480);
    clearPad();

    // Every left click is kept (not only the latest), and mouse moves go to the handler.
    setmousequeuestatus(WM_LBUTTONDOWN, true);
    registermousehandler(WM_MOUSEMOVE, countMove);

    const int palette[] = {COLOR(30, 30, 30),  COLOR(220, 60, 60),  COLOR(240, 150, 40),
                           COLOR(200, 180, 0), COLOR(60, 170, 80),  COLOR(40, 150, 200),
                           COLOR(60, 80, 220), COLOR(150, 70, 200), COLOR(120, 120, 120)};
    int colour = palette[6];
    int penX = 320, penY = 200;
    std::string typed;
    std::string shownMouseText;
    showLine(0, "Arrows draw, 1-9 pick a colour, clicks stamp stars, Esc ends.");

    for (;;) {
        // The mouse: take every waiting left click; a right click clears the pad.
        while (ismouseclick(WM_LBUTTONDOWN)) {
            int x, y;
            getmouseclick(WM_LBUTTONDOWN, x, y);
            if (y < kPadBottom) star(x, y, colour);
        }
        if (ismouseclick(WM_RBUTTONDOWN)) {
            clearmouseclick(WM_RBUTTONDOWN);
            clearPad();
        }
        const std::string mouseText = "Mouse at " + std::to_string(mousex()) + ", " +
                                      std::to_string(mousey()) + " after " +
                                      std::to_string(moves.load()) + " moves";
        if (mouseText != shownMouseText) showLine(2, shownMouseText = mouseText);

        // The keyboard: kbhit says whether a key waits, getch takes it.
        if (!kbhit()) {
            delay(20);
            continue;
        }
        const int key = getch();
        if (key == 27) break;  // Esc
        if (key == 0) {
            // An extended key comes as 0 followed by its own code.
            const int code = getch();
            const int fromX = penX, fromY = penY;
            if (code == 72 && penY - kStep >= 0) penY -= kStep;
            if (code == 80 && penY + kStep < kPadBottom) penY += kStep;
            if (code == 75 && penX - kStep >= 0) penX -= kStep;
            if (code == 77 && penX + kStep < 640) penX += kStep;
            setcolor(colour);
            setlinestyle(SOLID_LINE, 0, 3);
            line(fromX, fromY, penX, penY);
            setlinestyle(SOLID_LINE, 0, 1);
            showLine(1,
                     "Last key: 0 then " + std::to_string(code) + " (" + extendedName(code) + ")");
        } else if (key >= '1' && key <= '9') {
            colour = palette[key - '1'];
            star(penX, penY, colour);
            showLine(1,
                     "Last key: " + std::to_string(key) + " ('" + char(key) + "'), a new colour");
        } else {
            if (key >= ' ' && key <= '~') typed += char(key);  // Enter, Tab, ... show as codes
            showLine(1, "Last key: " + std::to_string(key) + "   typed: " + typed);
        }
    }
    return 0;
}
