// Console calls of DOS-era programs. In a program that includes this header, getch() and kbhit()
// read the current graphics window's keys while one is open, and the terminal otherwise (without
// this header, they need a window, as graphics.h says). The rest write to the terminal with ANSI
// escape codes; their colours are the sixteen palette numbers of graphics.h (BLACK .. WHITE).
#ifndef KORVEX_CONIO_H
#define KORVEX_CONIO_H

#include "graphics.h"

#ifdef __cplusplus
extern "C" {
#endif

// getch, echoed to the terminal. With a window open it takes the window's next key (the second
// code of an extended key is not echoed); with none it reads one key from the terminal without
// waiting for Enter (Enter reads as 13) and returns EOF at the end of the input.
KORVEX_API int getche(void);

// getch and kbhit as this header offers them: the window's while one is open, else one key read
// from the terminal without echo and without waiting for Enter (Enter reads as 13, the end of
// the input as EOF), and whether a key waits there.
KORVEX_API int korvex_console_getch(void);
KORVEX_API int korvex_console_kbhit(void);
#define getch() korvex_console_getch()
#define kbhit() korvex_console_kbhit()

// Clears the terminal and puts the cursor at its top left corner (1, 1).
KORVEX_API void clrscr(void);
// Clears from the cursor to the end of its line.
KORVEX_API void clreol(void);
// Moves the cursor to column x, row y, counting from 1.
KORVEX_API void gotoxy(int x, int y);

// Text colour and background for what cprintf, cputs and putch write next (printf keeps the
// terminal's own colours). Colours 8 to 15 are the bright ones.
KORVEX_API void textcolor(int color);
KORVEX_API void textbackground(int color);

// printf, puts without the newline, and putchar, to the terminal in the colours above; each
// writes its text out at once.
KORVEX_API int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
KORVEX_API int cputs(const char* text);
KORVEX_API int putch(int character);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // KORVEX_CONIO_H
