// The terminal half of conio.h: getche, cursor and clearing calls, colours and coloured output.
// Everything goes to standard output through stdio, so it keeps its order with the program's own
// printf, and is flushed at once so that the cursor is where the program put it when it waits.
#include "conio.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

#include "windowdata.h"

namespace {

constexpr int kEscape = 27;
// How long the bytes of an escape sequence may take to follow each other.
constexpr int kSequenceByteWaitMs = 30;

// The colours set by textcolor and textbackground; -1 until set.
int foreground = -1;
int background = -1;
// getche has just returned the 0 of an extended window key, whose second code is not echoed.
bool extendedKeyPending = false;

// The ANSI colour number (0..7) of a palette number's hue; the palette counts blue before red,
// ANSI red before blue.
int ansiHue(int color) {
    constexpr int kHues[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kHues[color & 7];
}

// The escape code that selects the colours set so far; empty while none is set.
std::string colourCode() {
    std::string code;
    if (foreground >= 0)
        code += "\x1b[" + std::to_string((foreground & 8 ? 90 : 30) + ansiHue(foreground)) + "m";
    if (background >= 0)
        code += "\x1b[" + std::to_string((background & 8 ? 100 : 40) + ansiHue(background)) + "m";
    return code;
}

// Writes text in the colours set so far and puts the terminal's own colours back after it.
void writeColoured(const char* text, std::size_t length) {
    const std::string code = colourCode();
    std::fputs(code.c_str(), stdout);
    std::fwrite(text, 1, length, stdout);
    if (!code.empty()) std::fputs("\x1b[0m", stdout);
    std::fflush(stdout);
}

// While it lives, a terminal on standard input hands over each key as it is typed, without echo
// (Enter as 13); afterwards the terminal's own mode is back. Output is flushed first, so the
// program's prompt shows before it waits.
class SingleKeyMode {
public:
    SingleKeyMode() {
        std::fflush(stdout);
        terminal_ = tcgetattr(STDIN_FILENO, &saved_) == 0;
        if (!terminal_) return;
        termios raw = saved_;
        raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
        raw.c_iflag &= ~tcflag_t(ICRNL);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    ~SingleKeyMode() {
        if (terminal_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    SingleKeyMode(const SingleKeyMode&) = delete;
    SingleKeyMode& operator=(const SingleKeyMode&) = delete;

private:
    termios saved_{};
    bool terminal_ = false;
};

// Reads one byte from standard input, waiting at most `waitMs` (-1: as long as it takes);
// EOF at the end of the input or when nothing came in time.
int readByte(int waitMs) {
    if (waitMs >= 0) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, waitMs) != 1) return EOF;
    }
    unsigned char byte = 0;
    ssize_t count;
    do {
        count = read(STDIN_FILENO, &byte, 1);
    } while (count < 0 && errno == EINTR);
    return count == 1 ? byte : EOF;
}

// The second code of an extended key read from the terminal, waiting for the next getch.
int pendingTerminalCode = -1;

// The getch code of a terminal escape sequence after its ESC (the arrows, Home, End, Page Up
// and Down, Insert, Delete, F1 to F10), or 0 when it is none of those. Its bytes arrive at once,
// so a lone Escape key is told apart by the silence after it.
int extendedCodeAfterEscape() {
    const int introducer = readByte(kSequenceByteWaitMs);
    if (introducer != '[' && introducer != 'O') return 0;
    std::string body;
    for (int byte = readByte(kSequenceByteWaitMs); byte != EOF;
         byte = readByte(kSequenceByteWaitMs)) {
        body += char(byte);
        if (!(byte >= '0' && byte <= '9') && byte != ';') break;
    }
    struct Sequence {
        const char* body;
        int code;
    };
    static constexpr Sequence kSequences[] = {
        {"A", KEY_UP},    {"B", KEY_DOWN},  {"C", KEY_RIGHT},   {"D", KEY_LEFT},    {"H", KEY_HOME},
        {"F", KEY_END},   {"1~", KEY_HOME}, {"7~", KEY_HOME},   {"4~", KEY_END},    {"8~", KEY_END},
        {"5~", KEY_PGUP}, {"6~", KEY_PGDN}, {"2~", KEY_INSERT}, {"3~", KEY_DELETE}, {"P", KEY_F1},
        {"Q", KEY_F2},    {"R", KEY_F3},    {"S", KEY_F4},      {"11~", KEY_F1},    {"12~", KEY_F2},
        {"13~", KEY_F3},  {"14~", KEY_F4},  {"15~", KEY_F5},    {"17~", KEY_F6},    {"18~", KEY_F7},
        {"19~", KEY_F8},  {"20~", KEY_F9},  {"21~", KEY_F10},
    };
    for (const Sequence& sequence : kSequences)
        if (body == sequence.body) return sequence.code;
    return 0;
}

// One key from standard input, without echo and without waiting for Enter when it is a
// terminal; Enter reads as 13, and an extended key as 0 and then its code, as from a window.
// EOF at the end of the input.
int readTerminalKey() {
    if (pendingTerminalCode >= 0) return std::exchange(pendingTerminalCode, -1);
    const SingleKeyMode mode;
    int code = readByte(-1);
    if (code == kEscape) {
        if (const int extended = extendedCodeAfterEscape()) {
            pendingTerminalCode = extended;
            code = 0;
        }
    }
    return code == EOF ? EOF : static_cast<signed char>(code);  // as getch gives codes over 127
}

// Whether standard input has a byte waiting; a terminal is read without waiting for Enter.
bool terminalKeyWaiting() {
    if (pendingTerminalCode >= 0) return true;
    const SingleKeyMode mode;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) == 1 && (input.revents & POLLIN);
}

}  // namespace

// conio.h's getch() and kbhit() come here; graphics.h's own functions are called by name (the
// macros are function-like, so the parentheses keep them from applying).
int korvex_console_getch() {
    return BGI__HasCurrentWindow() ? (getch)() : readTerminalKey();
}
int korvex_console_kbhit() {
    return BGI__HasCurrentWindow() ? (kbhit)() : terminalKeyWaiting() ? 1 : 0;
}

int getche() {
    int code;
    bool echo = true;
    if (BGI__HasCurrentWindow()) {
        code = (getch)();
        echo = !extendedKeyPending && code != 0;
        extendedKeyPending = !extendedKeyPending && code == 0;
    } else {
        const bool secondCode = pendingTerminalCode >= 0;
        code = readTerminalKey();
        echo = code != EOF && code != 0 && !secondCode;
    }
    if (echo) {
        const char character = char(code);
        writeColoured(&character, 1);
    }
    return code;
}

void clrscr() {
    // The cleared cells take the background set by textbackground.
    const std::string code = colourCode() + "\x1b[2J\x1b[H";
    std::fputs(code.c_str(), stdout);
    if (foreground >= 0 || background >= 0) std::fputs("\x1b[0m", stdout);
    std::fflush(stdout);
}

void clreol() {
    std::fputs("\x1b[K", stdout);
    std::fflush(stdout);
}

void gotoxy(int x, int y) {
    if (x < 1 || y < 1) return;  // off the screen: the cursor stays, as classically
    std::printf("\x1b[%d;%dH", y, x);
    std::fflush(stdout);
}

void textcolor(int color) {
    foreground = color & 15;
}
void textbackground(int color) {
    background = color & 15;
}

int cprintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (length < 0) {
        va_end(again);
        return length;
    }
    std::string text(std::size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    writeColoured(text.data(), std::size_t(length));
    return length;
}

int cputs(const char* text) {
    std::string line = text ? text : "";
    writeColoured(line.data(), line.size());
    return line.empty() ? 0 : static_cast<unsigned char>(line.back());
}

int putch(int character) {
    const char byte = char(character);
    writeColoured(&byte, 1);
    return static_cast<unsigned char>(byte);
}
