// Varn's win rule: check() on boards laid out by hand. The game's source is built into this test
// with its main renamed, so only the board and the rule are exercised here; no window opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern int mark[6][6];
bool check(int, int, int);

namespace {

struct Cell {
    int column;
    int row;
    int player;
};

struct WinCase {
    std::string name;
    std::vector<Cell> board;  // every mark on the board, including the one just placed
    Cell placed;              // the mark check() is asked about
    bool wins;
};

void clearBoard() {
    for (auto& column : mark)
        for (int& cell : column) cell = 0;
}

const std::vector<WinCase> kCases = {
    {"column of four", {{2, 0, 1}, {2, 1, 1}, {2, 2, 1}, {2, 3, 1}}, {2, 3, 1}, true},
    {"row of four", {{1, 4, 2}, {2, 4, 2}, {3, 4, 2}, {4, 4, 2}}, {1, 4, 2}, true},
    {"diagonal down-right of four", {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}}, {4, 4, 1}, true},
    {"diagonal up-right of four", {{0, 3, 2}, {1, 2, 2}, {2, 1, 2}, {3, 0, 2}}, {0, 3, 2}, true},
    {"placed in the middle of a column",
     {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}},
     {0, 1, 1},
     true},
    {"placed in the middle of an up-right diagonal",
     {{1, 4, 1}, {2, 3, 1}, {3, 2, 1}, {4, 1, 1}},
     {3, 2, 1},
     true},
    {"row of five", {{0, 2, 2}, {1, 2, 2}, {2, 2, 2}, {3, 2, 2}, {4, 2, 2}}, {2, 2, 2}, true},
    {"column of three", {{3, 0, 1}, {3, 1, 1}, {3, 2, 1}}, {3, 1, 1}, false},
    {"row of three", {{0, 0, 2}, {1, 0, 2}, {2, 0, 2}}, {2, 0, 2}, false},
    {"diagonal of three", {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}}, {0, 0, 1}, false},
    // Lines that would need the unplayed border column or row 5 to reach four.
    {"three up to the right edge", {{2, 3, 1}, {3, 3, 1}, {4, 3, 1}}, {4, 3, 1}, false},
    {"three down to the bottom edge", {{1, 2, 2}, {1, 3, 2}, {1, 4, 2}}, {1, 4, 2}, false},
    {"three into the bottom-right corner", {{2, 2, 1}, {3, 3, 1}, {4, 4, 1}}, {4, 4, 1}, false},
    // The other player's mark breaks a line; so does a gap.
    {"column broken by O",
     {{0, 0, 1}, {0, 1, 1}, {0, 2, 2}, {0, 3, 1}, {0, 4, 1}},
     {0, 3, 1},
     false},
    {"row broken by X", {{0, 1, 2}, {1, 1, 2}, {2, 1, 1}, {3, 1, 2}, {4, 1, 2}}, {1, 1, 2}, false},
    {"diagonal broken by O",
     {{0, 0, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 1}, {4, 4, 1}},
     {1, 1, 1},
     false},
    {"up-right diagonal between two O",
     {{0, 4, 2}, {1, 3, 1}, {2, 2, 1}, {3, 1, 1}, {4, 0, 2}},
     {2, 2, 1},
     false},
    {"row with a gap", {{0, 3, 1}, {1, 3, 1}, {3, 3, 1}, {4, 3, 1}}, {1, 3, 1}, false},
    {"four of the other player do not count",
     {{0, 0, 2}, {1, 0, 2}, {2, 0, 2}, {3, 0, 2}, {4, 0, 1}},
     {4, 0, 1},
     false},
};

TEST(VarnRules, CheckFindsFourInALineThroughThePlacedMark) {
    for (const WinCase& c : kCases) {
        SCOPED_TRACE(c.name);
        clearBoard();
        for (const Cell& m : c.board) mark[m.column][m.row] = m.player;
        EXPECT_EQ(check(c.placed.column, c.placed.row, c.placed.player), c.wins);
    }
    clearBoard();
}

}  // namespace
