// Varn: two players at one keyboard take turns placing X and O on a 5 by 5 board; four or more
// marks of one kind in a column, row or diagonal through the new mark win. The arrow keys (or
// capital K, M, H, P) steer the cursor and the space bar places a mark on an empty cell.
// A first key of Enter skips the game; a full board without a winner is a draw. Either way the
// program waits for one last key and exits with status 0.
//
// Uses only the public drawing interface of graphics.h.
#include "graphics.h"

// mark[column][row]: 0 empty, 1 X (player 1), 2 O (player 2). Only 0..4 are played; row 5 and
// column 5 stay 0 and act as a border that never matches a player in the win test.
int mark[6][6];
bool win;

// Draws an X centred at (x, y) and leaves RED as the current colour.
int xer(int x, int y) {
    setcolor(RED);
    setlinestyle(DOTTED_LINE, 1, 3);
    line(x + 20, y + 20, x - 20, y - 20);
    line(x + 20, y - 20, x - 20, y + 20);
    return 0;
}

// Draws an O centred at (x, y) and leaves CYAN as the current colour.
int oer(int x, int y) {
    setcolor(CYAN);
    setlinestyle(DOTTED_LINE, 1, 3);
    circle(x, y, 20);
    return 0;
}

// True when the mark p at column x, row y is part of four or more of p's marks in a line. Each
// count starts with the placed mark and adds the unbroken run of p on both sides of it.
bool check(int x, int y, int p) {
    int bal = 1;  // vertical: same column
    for (int r = y - 1; r >= 0 && mark[x][r] == p; r--) bal++;
    for (int r = y + 1; r <= 5 && mark[x][r] == p; r++) bal++;

    int chap = 1;  // horizontal: same row
    for (int c = x - 1; c >= 0 && mark[c][y] == p; c--) chap++;
    for (int c = x + 1; c <= 5 && mark[c][y] == p; c++) chap++;

    int orc = 1;  // diagonal from top left to bottom right
    for (int k = 1; x - k >= 0 && y - k >= 0 && mark[x - k][y - k] == p; k++) orc++;
    for (int k = 1; x + k <= 5 && y + k <= 5 && mark[x + k][y + k] == p; k++) orc++;

    int orr = 1;  // diagonal from bottom left to top right
    for (int k = 1; x - k >= 0 && y + k <= 5 && mark[x - k][y + k] == p; k++) orr++;
    for (int k = 1; x + k <= 5 && y - k >= 0 && mark[x + k][y - k] == p; k++) orr++;

    return bal > 3 || chap > 3 || orc > 3 || orr > 3;
}

// One turn of player p: the cursor starts at the top-left cell and moves until p places a mark
// on an empty cell. The cursor is the pixel centre of a cell, 100..500 on each axis.
void move(int p) {
    int x = 100;
    int y = 100;
    for (;;) {
        // The player's mark is drawn at the cursor even over an occupied cell.
        if (p == 1)
            xer(x, y);
        else
            oer(x, y);

        char ch = static_cast<char>(getch());
        int& cell = mark[x / 100 - 1][y / 100 - 1];
        if (ch == ' ' && cell == 0) {
            // The mark just drawn stays on screen as the placed mark.
            cell = p;
            if (check(x / 100 - 1, y / 100 - 1, p)) win = true;
            return;
        }

        // Repaint the cell: erase it inside its grid lines and redraw the mark it holds.
        setcolor(WHITE);
        setfillstyle(SOLID_FILL, WHITE);
        fillellipse(x, y, 33, 33);
        if (cell == 1)
            xer(x, y);
        else if (cell == 2)
            oer(x, y);

        // Arrow keys arrive as 0 and then one of these codes ('K', 'M', 'H' and 'P'), so typed
        // capitals steer as well.
        switch (ch) {
            case KEY_LEFT:
                x -= 100;
                break;
            case KEY_RIGHT:
                x += 100;
                break;
            case KEY_UP:
                y -= 100;
                break;
            case KEY_DOWN:
                y += 100;
                break;
            default:
                break;
        }

        // A step off the board is taken back; the cursor never wraps.
        if (y < 100) y += 100;
        if (x < 100) x += 100;
        if (y > 500) y -= 100;
        if (x > 500) x -= 100;
    }
}

int main() {
    initwindow(600, 600, "Varn", 0, 0, false, true);

    for (auto& column : mark)
        for (int& cell : column) cell = 0;

    // White board, white text background, the credit line.
    setfillstyle(SOLID_FILL, WHITE);
    bar(-10, -10, 610, 610);
    setbkcolor(WHITE);
    settextstyle(COMPLEX_FONT, 0, 2);
    setcolor(BLUE);
    outtextxy(180, 555, "Programming: Orvendel");

    // Grid: six vertical and six horizontal dashed lines at 50, 150, ..., 550.
    setcolor(GREEN);
    setlinestyle(DASHED_LINE, 2, 3);
    for (int i = 50; i <= 450; i += 100) {
        for (int j = 50; j <= 450; j += 100) {
            line(i, j, i, j + 100);
            line(i, j, i + 100, j);
        }
    }
    line(550, 50, 550, 550);
    line(50, 550, 550, 550);

    // The first key only starts play; Enter skips it.
    int i = 0;
    int chh = getch();
    // Every turn ends with exactly one placement, so after 25 turns without a win the board is
    // full: a draw, and no further turn could place anything.
    const int cells = 25;
    while (chh != '\r' && i <= 35 && i < cells) {
        move(i % 2 + 1);
        i++;
        if (win) {
            setbkcolor(WHITE);
            settextstyle(TRIPLEX_SCR_FONT, 0, 4);
            i = 60;
            // Still in the winner's colour: the winning turn's last drawing call was its mark.
            outtextxy(220, 200, "You Won");
            setcolor(GREEN);
            outtextxy(100, 300, "Programming: Orvendel");
        }
    }

    getch();
    return 0;
}
