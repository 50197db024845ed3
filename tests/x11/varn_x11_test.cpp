// Varn played end to end on a real X server: the built game runs as a process of its own, keys
// go in through XTest, its window's picture is read back and checked, and so is how it ends.
// Relies on VARN_PATH (the game's executable) and on a display in $DISPLAY (./run test starts a
// private Xvfb). Text is antialiased, so text is found as ink of a colour blended with white.
#include <X11/keysym.h>  // key names only; no Xlib macros that would break gtest
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "x11probe.h"

using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0x800000;    // X marks; the banner after X wins
constexpr std::uint32_t kCyan = 0x008080;   // O marks; the banner after O wins
constexpr std::uint32_t kGreen = 0x008000;  // the grid; the credit under the banner
constexpr std::uint32_t kBlue = 0x000080;   // the credit at start-up

constexpr int kSide = 600;
constexpr int kGridLines[] = {50, 150, 250, 350, 450, 550};

struct Box {
    int left, top, right, bottom;  // right and bottom excluded
};

// Where the game writes its texts; the boxes are generous, the fonts vary between machines.
constexpr Box kStartCredit{180, 555, 480, 590};
constexpr Box kBanner{220, 200, 420, 260};
constexpr Box kBannerCredit{100, 300, 500, 340};

// Whether `pixel` is `colour` laid over white with at least half coverage: every channel
// must tell the same coverage, so the colours the game uses never pass for one another (none
// of them has a channel at full strength, which would tell nothing).
bool inkOf(std::uint32_t pixel, std::uint32_t colour) {
    double coverage[3];
    for (int channel = 0; channel < 3; ++channel) {
        const int shift = 16 - 8 * channel;
        const double seen = (pixel >> shift) & 0xFF, ink = (colour >> shift) & 0xFF;
        coverage[channel] = (255 - seen) / (255 - ink);
    }
    const auto [low, high] = std::minmax({coverage[0], coverage[1], coverage[2]});
    return low >= 0.5 && high - low <= 0.15;
}

bool onGrid(int x, int y) {
    const auto near = [](int value) {
        for (int line : kGridLines)
            if (std::abs(value - line) <= 2) return true;
        return false;
    };
    const bool inBoard = x >= 48 && x <= 552 && y >= 48 && y <= 552;
    return inBoard && (near(x) || near(y));
}

// Pixels of the colour's ink in the box; `offGrid` leaves out the grid lines and their
// neighbours, where green is always found.
int inkIn(const Picture& picture, Box box, std::uint32_t colour, bool offGrid = false) {
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (!(offGrid && onGrid(x, y)) && inkOf(picture.at(x, y), colour)) ++count;
    return count;
}

// The grid line at `at`, vertical or horizontal, sampled along its centre from 50 to 550: the
// screen shows at least its middle pixel (the refresh rectangle is not widened for the pen).
struct LineSamples {
    int colour = 0;  // samples of exactly kGreen
    int total = 0;
};
LineSamples gridLine(const Picture& picture, int at, bool vertical) {
    LineSamples samples;
    for (int along = 50; along <= 550; ++along, ++samples.total)
        if (picture.at(vertical ? at : along, vertical ? along : at) == kGreen) ++samples.colour;
    return samples;
}

struct Cell {
    int column, row;
    int x() const { return 100 + 100 * column; }
    int y() const { return 100 + 100 * row; }
    Box inside() const { return {x() - 33, y() - 33, x() + 34, y() + 34}; }
};

// Whether an X's diagonal through the cell's centre, going down-right (`slope` 1) or up-right
// (-1), shows red near nearly every point within 20 pixels of the centre.
bool diagonalDrawn(const Picture& picture, Cell cell, int slope) {
    int near = 0;
    for (int d = -20; d <= 20; ++d) {
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = picture.at(cell.x() + d + dx, cell.y() + slope * d + dy) == kRed;
        if (found) ++near;
    }
    return near >= 36;
}

// Whether an X's diagonal has a gap on its centre line: the marks are dotted, not solid.
bool diagonalBroken(const Picture& picture, Cell cell, int slope) {
    for (int d = -18; d <= 18; ++d)
        if (picture.at(cell.x() + d, cell.y() + slope * d) == kWhite) return true;
    return false;
}

bool showsX(const Picture& picture, Cell cell) {
    return diagonalDrawn(picture, cell, 1) && diagonalDrawn(picture, cell, -1);
}

// Whether a circle of radius 20 about the cell's centre shows cyan at nearly every angle.
bool showsO(const Picture& picture, Cell cell) {
    int near = 0;
    constexpr int kAngles = 72;
    for (int step = 0; step < kAngles; ++step) {
        const double angle = step * 2 * std::numbers::pi / kAngles;
        bool found = false;
        for (double radius = 18; radius <= 22 && !found; radius += 1)
            found = picture.at(cell.x() + int(std::lround(radius * std::cos(angle))),
                               cell.y() + int(std::lround(radius * std::sin(angle)))) == kCyan;
        if (found) ++near;
    }
    return near >= kAngles * 3 / 4;
}

bool has(const Picture& picture, Cell cell, std::uint32_t colour) {
    return inkIn(picture, cell.inside(), colour) > 0;
}

// A mark the way the game leaves a cell: the mark alone, none of the other player's colour.
bool holdsX(const Picture& picture, Cell cell) {
    return showsX(picture, cell) && !has(picture, cell, kCyan);
}
bool holdsO(const Picture& picture, Cell cell) {
    return showsO(picture, cell) && !has(picture, cell, kRed);
}
bool blank(const Picture& picture, Cell cell) {
    return inkIn(picture, cell.inside(), kRed) == 0 && inkIn(picture, cell.inside(), kCyan) == 0;
}
bool allWhite(const Picture& picture, Box box) {
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (picture.at(x, y) != kWhite) return false;
    return true;
}

// The whole board is on screen: every grid line mostly green (the game draws line after line,
// and a picture read in between shows part of the grid) and the credit begun.
bool boardDrawn(const Picture& picture) {
    for (int at : kGridLines)
        for (bool vertical : {true, false}) {
            const LineSamples line = gridLine(picture, at, vertical);
            if (line.colour < line.total * 3 / 4) return false;
        }
    return inkIn(picture, kStartCredit, kBlue) > 0;
}

// One run of the game: a child process, its window, and the keys typed into it.
class VarnGame {
public:
    explicit VarnGame(X11Probe& probe) : probe_(probe) {
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // A test process that is killed takes the game with it: an orphaned game would keep
            // the test's output open and hold up whoever reads it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            execl(VARN_PATH, VARN_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ < 0) {
            ended_ = true;
            return;
        }
        window_ = probe_.findWindow("Varn");
        // Keys go to the focused window, and the game takes the focus once its window is mapped.
        if (window_ && !probe_.waitForFocus(window_)) window_ = 0;
    }
    ~VarnGame() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    VarnGame(const VarnGame&) = delete;
    VarnGame& operator=(const VarnGame&) = delete;

    unsigned long window() const { return window_; }

    void press(unsigned long keysym, bool shift = false) { probe_.tap(keysym, shift); }

    // Moves the cursor from the top-left cell, where every turn starts, and places the mark.
    void place(Cell cell) {
        for (int step = 0; step < cell.column; ++step) press(XK_Right);
        for (int step = 0; step < cell.row; ++step) press(XK_Down);
        press(XK_space);
    }

    Picture picture() { return probe_.picture(window_, 0, 0, kSide, kSide); }

    // Reads the window until the picture satisfies `condition`; false after `limit`.
    bool waitFor(const std::function<bool(const Picture&)>& condition,
                 std::chrono::milliseconds limit = 3000ms) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            last_ = picture();
            if (condition(last_)) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
    }
    const Picture& lastPicture() const { return last_; }

    bool running() {
        if (!ended_ && waitpid(pid_, &status_, WNOHANG) != 0) ended_ = true;
        return !ended_;
    }

    // How the process ended, or that it had not within `limit` (it is killed then).
    std::string ending(std::chrono::milliseconds limit = 3000ms) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (running()) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                ended_ = true;
                return "still running after " + std::to_string(limit.count()) + " ms";
            }
            std::this_thread::sleep_for(10ms);
        }
        if (WIFEXITED(status_)) return "exit " + std::to_string(WEXITSTATUS(status_));
        return "signal " + std::to_string(WTERMSIG(status_));
    }

private:
    X11Probe& probe_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    unsigned long window_ = 0;
    Picture last_;
};

class Varn : public ::testing::Test {
protected:
    // Keeps the last picture a failing test waited on, for a person to look at.
    void TearDown() override {
        if (!HasFailure() || !game_ || game_->lastPicture().pixels.empty()) return;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string path = ::testing::TempDir() + "varn_" + test->name() + ".ppm";
        if (game_->lastPicture().writePpm(path)) std::cerr << "last picture: " << path << '\n';
    }

    VarnGame& start() {
        game_ = std::make_unique<VarnGame>(probe_);
        EXPECT_NE(game_->window(), 0u) << "no focused window titled Varn from " << VARN_PATH;
        return *game_;
    }

    // Starts a game and its play: the first key, a space, brings X's cursor to the top left.
    VarnGame& startPlay() {
        VarnGame& game = start();
        if (game.window() == 0) return game;
        EXPECT_TRUE(game.waitFor(boardDrawn));
        game.press(XK_space);
        EXPECT_TRUE(game.waitFor([](const Picture& p) { return showsX(p, {0, 0}); }));
        return game;
    }

    // Plays moves[turn] (X on even turns) with the arrow keys from the top-left cell and a
    // space. It waits for the mark and, while play goes on, for the next player's cursor to
    // appear in the top-left cell, which must stay empty until the last move: so every key has
    // been played before the next is typed, and a failure names the move that went wrong.
    void playMove(VarnGame& game, const std::vector<Cell>& moves, std::size_t turn) {
        const Cell cell = moves[turn];
        const bool isX = turn % 2 == 0;
        const bool last = turn + 1 == moves.size();
        SCOPED_TRACE("turn " + std::to_string(turn) + " at column " + std::to_string(cell.column) +
                     ", row " + std::to_string(cell.row));
        game.place(cell);
        ASSERT_TRUE(game.waitFor([&](const Picture& p) {
            if (!(isX ? showsX(p, cell) : showsO(p, cell))) return false;
            return last || (isX ? showsO(p, {0, 0}) : showsX(p, {0, 0}));
        }));
    }

    X11Probe probe_;
    std::unique_ptr<VarnGame> game_;
};

}  // namespace

TEST_F(Varn, StartsOnAWhiteBoardWithTheDashedGridAndTheCredit) {
    VarnGame& game = start();
    ASSERT_NE(game.window(), 0u);
    ASSERT_TRUE(game.waitFor(boardDrawn));
    const Picture picture = game.lastPicture();

    for (int at : kGridLines) {
        for (bool vertical : {true, false}) {
            SCOPED_TRACE((vertical ? "vertical line at x " : "horizontal line at y ") +
                         std::to_string(at));
            const LineSamples line = gridLine(picture, at, vertical);
            // Dashes of 10 pixels between gaps of 1: mostly green, but broken.
            EXPECT_GE(line.colour, line.total * 3 / 4);
            EXPECT_LT(line.colour, line.total);
        }
    }
    EXPECT_GE(inkIn(picture, kStartCredit, kBlue), 100);

    // Everything else is the white background: no marks, no stray ink.
    int stray = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool inCredit = x >= kStartCredit.left - 5 && x < kStartCredit.right &&
                                  y >= kStartCredit.top - 5 && y < kStartCredit.bottom;
            if (!onGrid(x, y) && !inCredit && picture.at(x, y) != kWhite) ++stray;
        }
    }
    EXPECT_EQ(stray, 0);
    EXPECT_TRUE(game.running());
}

TEST_F(Varn, TheCursorIsARedDottedXThatLeavesItsCellErased) {
    VarnGame& game = startPlay();
    ASSERT_NE(game.window(), 0u);
    EXPECT_TRUE(diagonalBroken(game.lastPicture(), {0, 0}, 1));
    EXPECT_TRUE(diagonalBroken(game.lastPicture(), {0, 0}, -1));

    game.press(XK_Right);
    EXPECT_TRUE(game.waitFor([](const Picture& p) {
        return showsX(p, {1, 0}) && allWhite(p, Cell{0, 0}.inside());
    })) << "the X moves to (200, 100) and its old cell is white again";

    // Steps off the board are taken back; capital M and P steer like Right and Down.
    game.press(XK_Left);
    game.press(XK_Left);
    game.press(XK_Up);
    game.press(XK_M, true);
    game.press(XK_P, true);
    EXPECT_TRUE(game.waitFor([](const Picture& p) {
        return showsX(p, {1, 1}) && blank(p, {0, 0}) && blank(p, {1, 0}) && blank(p, {4, 0}) &&
               blank(p, {0, 4}) && blank(p, {1, 4});
    }));
    EXPECT_TRUE(game.running());
}

TEST_F(Varn, PlayerTwosCursorIsACyanOThatStartsOverThePlacedX) {
    VarnGame& game = startPlay();
    ASSERT_NE(game.window(), 0u);
    game.press(XK_space);  // X placed in the top-left cell
    ASSERT_TRUE(game.waitFor([](const Picture& p) {
        return showsO(p, {0, 0}) && showsX(p, {0, 0});
    })) << "O's cursor starts at the top left, drawn over the placed X";

    // A space on an occupied cell places nothing: the same player steers on, here with the
    // capitals, which are typed characters like the space.
    game.press(XK_space);
    game.press(XK_M, true);
    ASSERT_TRUE(game.waitFor([](const Picture& p) {
        return showsO(p, {1, 0}) && holdsX(p, {0, 0});
    })) << "O moves on and the cell it leaves shows the X alone";

    game.press(XK_space);  // O placed; X's cursor is back at the top left, over its own mark
    game.press(XK_P, true);
    EXPECT_TRUE(game.waitFor([](const Picture& p) {
        return showsX(p, {0, 1}) && holdsX(p, {0, 0}) && holdsO(p, {1, 0});
    }));
    EXPECT_TRUE(game.running());
}

TEST_F(Varn, AWinShowsTheBannerInTheWinnersColourAndTheNextKeyEnds) {
    struct Case {
        const char* name;
        std::vector<Cell> moves;  // alternately X and O, X first; none in the top-left cell
        std::uint32_t winner;
    } cases[] = {
        // X down the first column; O in the middle column, one short of four.
        {"X wins a column", {{0, 1}, {2, 1}, {0, 2}, {2, 2}, {0, 3}, {2, 3}, {0, 4}}, kRed},
        // O along the bottom row, clear of both banner boxes; X never has four.
        {"O wins a row", {{1, 0}, {0, 4}, {3, 0}, {1, 4}, {4, 2}, {2, 4}, {4, 0}, {3, 4}}, kCyan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VarnGame& game = startPlay();
        ASSERT_NE(game.window(), 0u);
        for (std::size_t turn = 0; turn < c.moves.size(); ++turn) {
            if (turn + 1 == c.moves.size()) {
                // Nothing of the banner's colours is in its place before the winning move.
                EXPECT_EQ(inkIn(game.lastPicture(), kBanner, c.winner), 0);
                EXPECT_EQ(inkIn(game.lastPicture(), kBannerCredit, kGreen, true), 0);
            }
            playMove(game, c.moves, turn);
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(game.waitFor([&](const Picture& p) {
            return inkIn(p, kBanner, c.winner) >= 100 &&
                   inkIn(p, kBannerCredit, kGreen, true) >= 100;
        })) << "\"You Won\" in the winner's colour, the credit in green below it";
        EXPECT_TRUE(game.running()) << "the game waits for one more key";

        game.press(XK_a);
        EXPECT_EQ(game.ending(), "exit 0");
    }
}

TEST_F(Varn, AFullBoardWithoutFourInARowIsADrawAndTheNextKeyEnds) {
    // Rows top to bottom:  X X O O X / O O X X O / X X O O X / O O X X O / X X O O X.
    // Rows never hold more than two alike; columns alternate; the diagonals of four or five
    // read XOOXX, XXOO, OXXO (down-right) and XXOOX, OXXO, OOXX (down-left). No line of four
    // for either player, so 13 X and 12 O fill the board in any order without a winner.
    const char* rows[] = {"XXOOX", "OOXXO", "XXOOX", "OOXXO", "XXOOX"};
    std::vector<Cell> xs, os;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            (rows[row][column] == 'X' ? xs : os).push_back({column, row});
    ASSERT_EQ(xs.size(), 13u);
    std::rotate(xs.begin(), xs.begin() + 1, xs.end());  // the top-left cell is filled last
    std::vector<Cell> moves;
    for (std::size_t turn = 0; turn < 25; ++turn)
        moves.push_back(turn % 2 == 0 ? xs[turn / 2] : os[turn / 2]);

    VarnGame& game = startPlay();
    ASSERT_NE(game.window(), 0u);
    for (std::size_t turn = 0; turn < moves.size(); ++turn) {
        playMove(game, moves, turn);
        if (HasFatalFailure()) return;
    }
    // Each cell is left holding its own mark, whatever cursors passed over it.
    EXPECT_TRUE(game.waitFor([&](const Picture& p) {
        for (Cell cell : xs)
            if (!holdsX(p, cell)) return false;
        for (Cell cell : os)
            if (!holdsO(p, cell)) return false;
        return true;
    }));
    EXPECT_TRUE(game.running()) << "the game waits for one more key";

    game.press(XK_a);
    EXPECT_EQ(game.ending(), "exit 0");
}

TEST_F(Varn, KeysTypedInOneBurstArePlayedInTheOrderTyped) {
    // A quick player's keys reach the game together; an arrow typed right after a space still
    // comes after it. Start, X top left, O to its right, X below it, O two to the right.
    VarnGame& game = start();
    ASSERT_NE(game.window(), 0u);
    ASSERT_TRUE(game.waitFor(boardDrawn));
    probe_.tapAll(
        {XK_space, XK_space, XK_Right, XK_space, XK_Down, XK_space, XK_Right, XK_Right, XK_space});
    EXPECT_TRUE(game.waitFor([](const Picture& p) {
        return showsX(p, {0, 0}) && holdsO(p, {1, 0}) && holdsX(p, {0, 1}) && holdsO(p, {2, 0}) &&
               blank(p, {1, 1}) && blank(p, {3, 0});
    }));
}

TEST_F(Varn, EnterAsTheFirstKeySkipsPlay) {
    VarnGame& game = start();
    ASSERT_NE(game.window(), 0u);
    ASSERT_TRUE(game.waitFor(boardDrawn));
    game.press(XK_Return);
    const auto cursorShown = [](const Picture& p) { return !blank(p, {0, 0}); };
    EXPECT_FALSE(game.waitFor(cursorShown, 300ms)) << "no cursor is drawn";
    EXPECT_TRUE(game.running());

    game.press(XK_space);  // would place an X if play had started
    EXPECT_EQ(game.ending(), "exit 0");
}

TEST_F(Varn, ClosingTheWindowEndsTheGame) {
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "during a turn" : "before the first key");
        VarnGame& game = playing ? startPlay() : start();
        ASSERT_NE(game.window(), 0u);
        ASSERT_TRUE(game.waitFor(boardDrawn));
        probe_.requestClose(game.window());
        EXPECT_EQ(game.ending(), "exit 0");
    }
}
