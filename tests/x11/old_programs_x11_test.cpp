// Old programs, built as they were written (tests/old_programs/): DOS programs using conio.h and
// dos.h, Windows-style programs calling GetAsyncKeyState, Sleep, GetSystemMetrics, MessageBoxA
// and itoa without including anything for them, and plain C. Each runs as a process of its own;
// keys go in through XTest (or a pseudo-terminal for the console program), and what the program
// prints and its exit status are checked.
// clang-format off
#include <gtest/gtest.h>  // before Xlib, whose None macro breaks it
// clang-format on

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "graphics.h"
#include "program.h"
#include "x11probe.h"

using namespace std::chrono_literals;

namespace {

// One of the old programs, started as a user starts it.
Program oldProgram(const std::string& name, Program::Input input = Program::Input::Nothing) {
    return Program(std::string(OLD_PROGRAMS_DIR) + "/old_" + name, {}, {}, input);
}

// The window with this title, found and holding the keyboard.
unsigned long focusedWindow(X11Probe& probe, const std::string& title) {
    const unsigned long window = probe.findWindow(title, 10000);
    EXPECT_NE(window, 0u) << title;
    EXPECT_TRUE(window && probe.waitForFocus(window)) << title;
    return window;
}

// Presses or releases a key, leaving it in that state.
void setKey(X11Probe& probe, unsigned long keysym, bool down) {
    XTestFakeKeyEvent(probe.display(), XKeysymToKeycode(probe.display(), keysym), down, 0);
    XFlush(probe.display());
}

long number(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

}  // namespace

TEST(OldPrograms, ConioWritesTheTerminalAndReadsTheWindowsKeys) {
    Program program(oldProgram("conio_keys"));
    std::string terminal;
    ASSERT_TRUE(program.waitFor("ready\n", &terminal)) << program.output();
    // Cleared, cursor at column 3 of row 2, then red (ANSI 31) on light blue (bright blue, 104),
    // then white (bright white, 97); each coloured piece puts the terminal's colours back.
    EXPECT_EQ(terminal,
              "\x1b[2J\x1b[H\x1b[2;3H"
              "\x1b[31m\x1b[104m7-x\x1b[0m"
              "\x1b[97m\x1b[104mab\x1b[0m"
              "\x1b[97m\x1b[104m!\x1b[0m\n");

    X11Probe probe;
    ASSERT_NE(focusedWindow(probe, "old conio keys"), 0u);
    probe.tapAll({XK_a, XK_Left, XK_Return, XK_q, XK_z});
    for (const char* line : {"code 97\n", "code 0\n", "code 75\n", "code 13\n", "code 113\n"})
        EXPECT_TRUE(program.waitFor(line)) << line << program.output();
    // getche takes the window's next key and echoes it on the terminal in the text's colours.
    EXPECT_TRUE(program.waitFor("\x1b[97m\x1b[104mz\x1b[0m\ngetche 122\n")) << program.output();
    EXPECT_EQ(program.end().status, 0) << program.output();
}

TEST(OldPrograms, ConioReadsSingleKeysFromTheTerminalWithoutAWindow) {
    Program program(oldProgram("conio_terminal", Program::Input::Terminal));
    ASSERT_TRUE(program.waitFor("ready\r\n")) << program.output();
    // Each key is read without Enter and echoed once, by getche: the terminal's own echo is off.
    // Enter reads as 13, as it does from a window.
    const struct {
        const char* key;
        const char* printed;
    } keys[] = {{"x", "x code 120\r\n"}, {"\r", "\r code 13\r\n"}, {"q", "q code 113\r\n"}};
    for (const auto& key : keys) {
        SCOPED_TRACE(testing::PrintToString(key.key));
        ASSERT_TRUE(program.waitForSingleKeyMode()) << program.output();
        program.type(key.key);
        std::string before;
        EXPECT_TRUE(program.waitFor(key.printed, &before)) << program.output();
        EXPECT_EQ(before, "");
    }
    // conio.h's getch reads the terminal too while no window is open, without echo; kbhit
    // sees a key waiting there.
    ASSERT_TRUE(program.waitForSingleKeyMode()) << program.output();
    program.type("k");
    std::string before;
    EXPECT_TRUE(program.waitFor("getch 107\r\n", &before)) << program.output();
    EXPECT_EQ(before, "");
    program.type("m");
    EXPECT_TRUE(program.waitFor("kbhit 109\r\n")) << program.output();
    // An arrow key's escape sequence reads as 0 and its code, as from a window.
    ASSERT_TRUE(program.waitForSingleKeyMode()) << program.output();
    program.type("\x1b[D");
    EXPECT_TRUE(program.waitFor("extended 0 75\r\n")) << program.output();
    EXPECT_EQ(program.end().status, 0) << program.output();
}

// The tone that sound starts plays beside the delay (tests/sound/ check what it plays); the delay
// still takes its time and no longer.
TEST(OldPrograms, DosDelayAndSleepWaitTheirTimeWhileSoundPlays) {
    Program program(oldProgram("dos_timing"));
    std::string line;
    ASSERT_TRUE(program.waitFor("delay ")) << program.output();
    ASSERT_TRUE(program.waitFor("\n", &line));
    EXPECT_GE(number(line), 250);
    EXPECT_LT(number(line), 1000);
    ASSERT_TRUE(program.waitFor("sleep ")) << program.output();
    ASSERT_TRUE(program.waitFor("\n", &line));
    EXPECT_GE(number(line), 1000);  // seconds, not milliseconds
    EXPECT_LT(number(line), 2000);
    EXPECT_EQ(program.end().status, 0) << program.output();
}

TEST(OldPrograms, GetAsyncKeyStateSeesHeldKeysAndQuickTaps) {
    Program program(oldProgram("arrow_keys"));
    ASSERT_TRUE(program.waitFor("ready\n")) << program.output();
    X11Probe probe;
    ASSERT_NE(focusedWindow(probe, "old arrow keys"), 0u);

    // A held key: reported pressed once, down while held, up once released.
    setKey(probe, XK_Left, true);
    EXPECT_TRUE(program.waitFor("LEFT pressed\nLEFT down\n")) << program.output();
    std::this_thread::sleep_for(100ms);
    setKey(probe, XK_Left, false);
    std::string between;
    EXPECT_TRUE(program.waitFor("LEFT up\n", &between)) << program.output();
    EXPECT_EQ(between, "");  // held, the key is neither pressed again nor released early

    // A tap shorter than the program's polling still shows as a press.
    probe.tap(XK_Right);
    EXPECT_TRUE(program.waitFor("RIGHT pressed\n")) << program.output();

    // GetKeyState's low bit flips at each press of A.
    probe.tap(XK_a);
    EXPECT_TRUE(program.waitFor("A toggled 1\n")) << program.output();
    probe.tap(XK_a);
    EXPECT_TRUE(program.waitFor("A toggled 0\n")) << program.output();

    probe.tap(XK_Escape);
    EXPECT_EQ(program.end().status, 0) << program.output();
    for (const char* untouched : {"UP ", "DOWN ", "SPACE "})
        EXPECT_EQ(program.output().find(untouched), std::string::npos) << program.output();
}

TEST(OldPrograms, ACProgramGetsTheScreenSizeItoaSleepAndAMessageBox) {
    X11Probe probe;
    Display* display = probe.display();
    const std::string screen = "screen " + std::to_string(DisplayWidth(display, 0)) + " " +
                               std::to_string(DisplayHeight(display, 0)) + "\n";
    Program program(oldProgram("old_calls"));
    EXPECT_TRUE(program.waitFor(screen)) << program.output();
    EXPECT_TRUE(program.waitFor("itoa -255\n")) << program.output();
    ASSERT_TRUE(program.waitFor("ready\n")) << program.output();
    // The box waits for the user; Enter dismisses it and MessageBoxA returns IDOK (1).
    ASSERT_NE(focusedWindow(probe, "old calls box"), 0u);
    probe.tap(XK_Return);
    EXPECT_TRUE(program.waitFor("box 1\n")) << program.output();
    const Ending ending = program.end();
    EXPECT_EQ(ending.status, 0) << program.output() << ending.errorOutput;
    EXPECT_NE(ending.errorOutput.find("old calls box: Game saved."), std::string::npos)
        << ending.errorOutput;
}

// A key held while the keyboard moves to another window is released there, out of this one's
// sight: the window counts it as up once it loses the focus, not as held for ever.
TEST(OldCallsX11, KeysHeldWhenTheFocusLeavesReadAsUp) {
    X11Probe probe;
    const int first = initwindow(120, 80, "old calls focus one", 0, 0);
    const unsigned long one = focusedWindow(probe, "old calls focus one");
    ASSERT_NE(one, 0u);
    setKey(probe, XK_Right, true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (GetAsyncKeyState(VK_RIGHT) >= 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LT(GetAsyncKeyState(VK_RIGHT), 0) << "the held key should read as down";

    initwindow(120, 80, "old calls focus two", 200, 0);
    const unsigned long two = probe.findWindow("old calls focus two");
    ASSERT_NE(two, 0u);
    XSetInputFocus(probe.display(), two, RevertToParent, CurrentTime);
    XFlush(probe.display());
    ASSERT_TRUE(probe.waitForFocus(two));
    setcurrentwindow(first);
    const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (GetAsyncKeyState(VK_RIGHT) < 0 && std::chrono::steady_clock::now() < later)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(GetAsyncKeyState(VK_RIGHT), 0) << "the key should read as up in the window left";
    setKey(probe, XK_Right, false);
    closegraph(-2);
}
