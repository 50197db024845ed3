// Korvex public interface: the classic BGI drawing calls, their constants and settings records,
// and the text stream bgiout. Programs include this one header; every call draws into an X11
// window that the library opens and serves on a thread of its own.
//
// The header stands alone: it needs nothing included before it and pulls in no platform header.
// All operations have C linkage. Default arguments, bgiout and the stream calls exist only for
// C++ callers.
#ifndef KORVEX_GRAPHICS_H
#define KORVEX_GRAPHICS_H

#ifdef __cplusplus
#include <climits>
#include <sstream>
#else
#include <limits.h>
#include <stdbool.h>
#include <stddef.h>
#endif

// Symbols the shared library exports (it is built with hidden visibility).
#define KORVEX_API __attribute__((visibility("default")))

// A default value for a trailing argument, for C++ callers only.
#ifdef __cplusplus
#define KORVEX_DEFAULT(value) = value
#else
#define KORVEX_DEFAULT(value)
#endif

// A window, as the image-file and printing calls take it; null means the current window.
typedef struct korvex_window_handle* HWND;

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// The sixteen palette numbers. Any colour value above 15 is a packed RGB colour (see COLOR).
enum colors {
    BLACK = 0,
    BLUE = 1,
    GREEN = 2,
    CYAN = 3,
    RED = 4,
    MAGENTA = 5,
    BROWN = 6,
    LIGHTGRAY = 7,
    DARKGRAY = 8,
    LIGHTBLUE = 9,
    LIGHTGREEN = 10,
    LIGHTCYAN = 11,
    LIGHTRED = 12,
    LIGHTMAGENTA = 13,
    YELLOW = 14,
    WHITE = 15
};

// Line styles for setlinestyle.
enum line_styles {
    SOLID_LINE = 0,
    DOTTED_LINE = 1,
    CENTER_LINE = 2,
    DASHED_LINE = 3,
    USERBIT_LINE = 4
};

// Fill styles for setfillstyle; USER_FILL is the pattern of setfillpattern.
enum fill_styles {
    EMPTY_FILL = 0,
    SOLID_FILL = 1,
    LINE_FILL = 2,
    LTSLASH_FILL = 3,
    SLASH_FILL = 4,
    BKSLASH_FILL = 5,
    LTBKSLASH_FILL = 6,
    HATCH_FILL = 7,
    XHATCH_FILL = 8,
    INTERLEAVE_FILL = 9,
    WIDE_DOT_FILL = 10,
    CLOSE_DOT_FILL = 11,
    USER_FILL = 12
};

// Driver numbers for initgraph, detectgraph and getmoderange.
enum graphics_drivers {
    DETECT = 0,
    CGA = 1,
    MCGA = 2,
    EGA = 3,
    EGA64 = 4,
    EGAMONO = 5,
    IBM8514 = 6,
    HERCMONO = 7,
    ATT400 = 8,
    VGA = 9,
    PC3270 = 10
};

// Mode numbers for initgraph; each driver numbers its own modes, so values repeat.
enum graphics_modes {
    CGAC0 = 0,
    CGAC1 = 1,
    CGAC2 = 2,
    CGAC3 = 3,
    CGAHI = 4,
    MCGAC0 = 0,
    MCGAC1 = 1,
    MCGAC2 = 2,
    MCGAC3 = 3,
    MCGAMED = 4,
    MCGAHI = 5,
    EGALO = 0,
    EGAHI = 1,
    EGA64LO = 0,
    EGA64HI = 1,
    EGAMONOHI = 3,
    HERCMONOHI = 0,
    ATT400C0 = 0,
    ATT400C1 = 1,
    ATT400C2 = 2,
    ATT400C3 = 3,
    ATT400MED = 4,
    ATT400HI = 5,
    VGALO = 0,
    VGAMED = 1,
    VGAHI = 2,
    PC3270HI = 0,
    IBM8514LO = 0,
    IBM8514HI = 1
};

// Error codes that graphresult hands out; -16 and -17 have no name.
enum graph_errors {
    grInvalidVersion = -18,
    grInvalidDeviceNum = -15,
    grInvalidFontNum = -14,
    grInvalidFont = -13,
    grIOerror = -12,
    grError = -11,
    grInvalidMode = -10,
    grNoFontMem = -9,
    grFontNotFound = -8,
    grNoFloodMem = -7,
    grNoScanMem = -6,
    grNoLoadMem = -5,
    grInvalidDriver = -4,
    grFileNotFound = -3,
    grNotDetected = -2,
    grNoInitGraph = -1,
    grOk = 0
};

// How putimage combines an image with the page; COPY_PUT and XOR_PUT are also setwritemode's modes.
enum putimage_ops { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };

// Horizontal text justification.
enum horiz { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2 };

// Vertical text justification.
enum vertical { BOTTOM_TEXT = 0, VCENTER_TEXT = 1, TOP_TEXT = 2 };

// Font numbers for settextstyle.
enum font_names {
    DEFAULT_FONT = 0,
    TRIPLEX_FONT = 1,
    SMALL_FONT = 2,
    SANS_SERIF_FONT = 3,
    GOTHIC_FONT = 4,
    SCRIPT_FONT = 5,
    SIMPLEX_FONT = 6,
    TRIPLEX_SCR_FONT = 7,
    COMPLEX_FONT = 8,
    EUROPEAN_FONT = 9,
    BOLD_FONT = 10
};

// Text directions for settextstyle, and the size step that makes setusercharsize's ratios apply.
enum text_directions { HORIZ_DIR = 0, VERT_DIR = 1 };
#define USER_CHAR_SIZE 0

// Line thicknesses for setlinestyle (any positive thickness draws that many pixels wide).
enum line_widths { NORM_WIDTH = 1, THICK_WIDTH = 3 };

// bar3d's topflag and setviewport's clip flag.
#define TOPON 1
#define TOPOFF 0
#define CLIP_ON 1
#define CLIP_OFF 0

// The highest palette number (getmaxcolor).
#define MAXCOLORS 15

// Window numbers for closegraph, and what getcurrentwindow returns when no window is current.
enum window_numbers { CURRENT_WINDOW = -1, ALL_WINDOWS = -2, NO_CURRENT_WINDOW = -3 };

// Second codes of the extended keys: getch returns 0, then one of these. Typed characters come
// as themselves, so 'H' also reads as KEY_UP when it follows no 0. KEY_CENTER is keypad 5 with
// Num Lock off; KEY_F10 comes only from a terminal (conio.h's getch with no window open), since a
// window keeps F10 (Shift+F10 opens its menu).
enum extended_keys {
    KEY_F1 = 59,
    KEY_F2 = 60,
    KEY_F3 = 61,
    KEY_F4 = 62,
    KEY_F5 = 63,
    KEY_F6 = 64,
    KEY_F7 = 65,
    KEY_F8 = 66,
    KEY_F9 = 67,
    KEY_F10 = 68,
    KEY_HOME = 71,
    KEY_UP = 72,
    KEY_PGUP = 73,
    KEY_LEFT = 75,
    KEY_CENTER = 76,
    KEY_RIGHT = 77,
    KEY_END = 79,
    KEY_DOWN = 80,
    KEY_PGDN = 81,
    KEY_INSERT = 82,
    KEY_DELETE = 83
};

// The sixty-four colours of the classic 16-colour adapters, for setpalette. Each is two bits per
// component, high bits first: bit 2 red, 1 green, 0 blue at two thirds; bits 5, 4, 3 the same at
// one third.
enum EGA_colors {
    EGA_BLACK = 0,
    EGA_BLUE = 1,
    EGA_GREEN = 2,
    EGA_CYAN = 3,
    EGA_RED = 4,
    EGA_MAGENTA = 5,
    EGA_BROWN = 20,
    EGA_LIGHTGRAY = 7,
    EGA_DARKGRAY = 56,
    EGA_LIGHTBLUE = 57,
    EGA_LIGHTGREEN = 58,
    EGA_LIGHTCYAN = 59,
    EGA_LIGHTRED = 60,
    EGA_LIGHTMAGENTA = 61,
    EGA_YELLOW = 62,
    EGA_WHITE = 63
};

// ---------------------------------------------------------------------------------------------
// Settings records
// ---------------------------------------------------------------------------------------------

// Centre, start point and end point of the last arc drawn (getarccoords).
struct arccoordstype {
    int x;
    int y;
    int xstart;
    int ystart;
    int xend;
    int yend;
};

// Current fill style and fill colour (getfillsettings).
struct fillsettingstype {
    int pattern;
    int color;
};

// Current line style, user bit pattern (low 16 bits, bit 0 first) and thickness (getlinesettings).
struct linesettingstype {
    int linestyle;
    unsigned int upattern;
    int thickness;
};

// Current font, direction, size step and justification (gettextsettings).
struct textsettingstype {
    int font;
    int direction;
    int charsize;
    int horiz;
    int vert;
};

// Current viewport in window pixels, and whether drawing is clipped to it (getviewsettings).
struct viewporttype {
    int left;
    int top;
    int right;
    int bottom;
    int clip;
};

// The palette as getpalette and getdefaultpalette give it and setallpalette takes it: size
// entries, each the EGA colour number (0..63) that palette number shows.
struct palettetype {
    unsigned char size;
    signed char colors[MAXCOLORS + 1];
};

// ---------------------------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------------------------

#ifdef __cplusplus
extern "C" {
#endif

// Windows: opening and closing. closegraph takes a window number, CURRENT_WINDOW or ALL_WINDOWS.
// initgraph ignores its path argument.
KORVEX_API int initwindow(int width, int height, const char* title KORVEX_DEFAULT("Korvex"),
                          int left KORVEX_DEFAULT(0), int top KORVEX_DEFAULT(0),
                          bool doubleBuffer KORVEX_DEFAULT(false),
                          bool closeExits KORVEX_DEFAULT(true));
KORVEX_API void initgraph(int* driver, int* mode, const char* path KORVEX_DEFAULT(nullptr));
KORVEX_API void closegraph(int window KORVEX_DEFAULT(CURRENT_WINDOW));

// Windows: the current window (NO_CURRENT_WINDOW when none is) and the error box (a null
// message shows the last system error).
KORVEX_API int getcurrentwindow(void);
KORVEX_API void setcurrentwindow(int window);
KORVEX_API void showerrorbox(const char* msg KORVEX_DEFAULT(nullptr));

// Pages and repainting.
KORVEX_API int getactivepage(void);
KORVEX_API void setactivepage(int page);
KORVEX_API int getvisualpage(void);
KORVEX_API void setvisualpage(int page);
KORVEX_API void swapbuffers(void);
KORVEX_API void refreshbgi(int x1, int y1, int x2, int y2);
KORVEX_API void refreshallbgi(void);
KORVEX_API void setrefreshingbgi(bool value);
KORVEX_API bool getrefreshingbgi(void);

// Keyboard. An extended key arrives as 0 followed by its code.
KORVEX_API int getch(void);
KORVEX_API int kbhit(void);

// Colours. COLOR packs red, green and blue into a colour value; converttorgb gives 0x00BBGGRR.
KORVEX_API int COLOR(int red, int green, int blue);
KORVEX_API unsigned int converttorgb(int color);
KORVEX_API int getmaxcolor(void);
KORVEX_API void setcolor(int color);
KORVEX_API int getcolor(void);
KORVEX_API void setbkcolor(int color);
KORVEX_API int getbkcolor(void);
KORVEX_API int getpixel(int x, int y);
KORVEX_API int getdisplaycolor(int color);

// The red, green and blue components (0..255) of the colour a colour value stands for: a palette
// number gives its palette colour's, a packed colour its own. IS_BGI_COLOR tells a palette number
// (0..15) from a packed colour, as every drawing call does.
#define RED_VALUE(v) ((int)(converttorgb(v) & 0xFFu))
#define GREEN_VALUE(v) ((int)((converttorgb(v) >> 8) & 0xFFu))
#define BLUE_VALUE(v) ((int)((converttorgb(v) >> 16) & 0xFFu))
#define IS_BGI_COLOR(v) ((unsigned int)(v) <= MAXCOLORS)
#define IS_RGB_COLOR(v) ((unsigned int)(v) > MAXCOLORS)

// The palette: which colour each of the sixteen palette numbers draws in, for the whole process.
// A change applies to what is drawn afterwards (the current colours of every open window follow
// it); what is already on a page keeps its pixels. Every new window, graphdefaults and
// setgraphmode restore the default palette. setpalette takes an EGA colour number 0..63 (the
// default palette's sixteen numbers give exactly the default colours); setrgbpalette takes
// components 0..255 (only the low byte of each is used). Both take palette number 0..15, and
// setrgbpalette also the adapter colour numbers of the default palette (20 for entry 6, 56..63
// for 8..15), as programs that pass getpalette's entries do. A bad number or colour records
// grError and changes nothing. setallpalette skips entries of -1 and the entries past size.
KORVEX_API void getpalette(struct palettetype* palette);
KORVEX_API struct palettetype* getdefaultpalette(void);
KORVEX_API int getpalettesize(void);
KORVEX_API void setpalette(int colornum, int color);
KORVEX_API void setallpalette(const struct palettetype* palette);
KORVEX_API void setrgbpalette(int colornum, int red, int green, int blue);

// Line styles and write mode.
KORVEX_API void setlinestyle(int linestyle, unsigned upattern, int thickness);
KORVEX_API void getlinesettings(struct linesettingstype* lineinfo);
KORVEX_API void setwritemode(int mode);

// Fill styles and the user fill pattern (8 bytes, one per row).
KORVEX_API void setfillstyle(int pattern, int color);
KORVEX_API void setfillpattern(const char* upattern, int color);
KORVEX_API void getfillsettings(struct fillsettingstype* fillinfo);
KORVEX_API void getfillpattern(char* pattern);

// Viewport, current position and window metrics.
KORVEX_API void setviewport(int left, int top, int right, int bottom, int clip);
KORVEX_API void getviewsettings(struct viewporttype* viewport);
KORVEX_API void moveto(int x, int y);
KORVEX_API void moverel(int dx, int dy);
KORVEX_API int getx(void);
KORVEX_API int gety(void);
KORVEX_API int getmaxx(void);
KORVEX_API int getmaxy(void);
KORVEX_API int getmaxwidth(void);
KORVEX_API int getmaxheight(void);
KORVEX_API int getwindowwidth(void);
KORVEX_API int getwindowheight(void);
KORVEX_API void getarccoords(struct arccoordstype* arccoords);
KORVEX_API void delay(int milliseconds);

// Defaults, modes and errors. There is one mode, so the mode arguments are accepted and ignored.
KORVEX_API void graphdefaults(void);
KORVEX_API void detectgraph(int* driver, int* mode);
KORVEX_API const char* getdrivername(void);
KORVEX_API int getgraphmode(void);
KORVEX_API int getmaxmode(void);
KORVEX_API char* getmodename(int mode);
KORVEX_API void getmoderange(int driver, int* lowest, int* highest);
KORVEX_API void setgraphmode(int mode);
KORVEX_API void restorecrtmode(void);
KORVEX_API void getaspectratio(int* x, int* y);
KORVEX_API void setaspectratio(int x, int y);
KORVEX_API int graphresult(void);
KORVEX_API const char* grapherrormsg(int code);

// Drivers and stroked fonts that old programs load from disk or link in. Every driver and font is
// built in, so these read nothing. installuserdriver returns DETECT, which initgraph takes as the
// default screen; registerbgidriver returns 0; both return grError for a null argument. The
// classic font files (TRIP.CHR, LITT.CHR, SANS.CHR, GOTH.CHR, SCRI.CHR, SIMP.CHR, TSCR.CHR,
// LCOM.CHR, EURO.CHR, BOLD.CHR, in any case and folder) give their built-in font's number from
// installuserfont; any other file name gives DEFAULT_FONT, a null name grError. registerbgifont
// returns DEFAULT_FONT (grError for null). setgraphbufsize stores the size and returns the one
// before (4096 at first); no drawing depends on it.
KORVEX_API int installuserdriver(const char* name, int (*detect)(void));
KORVEX_API int installuserfont(const char* name);
KORVEX_API int registerbgidriver(void* driver);
KORVEX_API int registerbgifont(void* font);
KORVEX_API unsigned int setgraphbufsize(unsigned int bufsize);

// Outlines, drawn with the current pen. Angles are degrees counter-clockwise from +x.
KORVEX_API void line(int x1, int y1, int x2, int y2);
KORVEX_API void lineto(int x, int y);
KORVEX_API void linerel(int dx, int dy);
KORVEX_API void rectangle(int left, int top, int right, int bottom);
KORVEX_API void drawpoly(int numpoints, const int* polypoints);
KORVEX_API void circle(int x, int y, int radius);
KORVEX_API void arc(int x, int y, int stangle, int endangle, int radius);
KORVEX_API void ellipse(int x, int y, int stangle, int endangle, int xradius, int yradius);

// Filled shapes and pixels, painted with the current fill.
KORVEX_API void bar(int left, int top, int right, int bottom);
KORVEX_API void bar3d(int left, int top, int right, int bottom, int depth, int topflag);
KORVEX_API void fillellipse(int x, int y, int xradius, int yradius);
KORVEX_API void fillpoly(int numpoints, const int* polypoints);
KORVEX_API void pieslice(int x, int y, int stangle, int endangle, int radius);
KORVEX_API void sector(int x, int y, int stangle, int endangle, int xradius, int yradius);
KORVEX_API void floodfill(int x, int y, int border);
KORVEX_API void putpixel(int x, int y, int color);
KORVEX_API void clearviewport(void);
KORVEX_API void cleardevice(void);

// Screen images: a 24-byte header followed by the page's pixels, imagesize bytes in all.
KORVEX_API unsigned int imagesize(int left, int top, int right, int bottom);
KORVEX_API void getimage(int left, int top, int right, int bottom, void* bitmap);
KORVEX_API void putimage(int left, int top, const void* bitmap, int op);

// Text.
KORVEX_API void settextstyle(int font, int direction, int charsize);
KORVEX_API void setusercharsize(int multx, int divx, int multy, int divy);
KORVEX_API void settextjustify(int horiz, int vert);
KORVEX_API void gettextsettings(struct textsettingstype* texttypeinfo);
KORVEX_API void outtext(const char* textstring);
KORVEX_API void outtextxy(int x, int y, const char* textstring);
KORVEX_API int textwidth(const char* textstring);
KORVEX_API int textheight(const char* textstring);

// Image files. A null file name asks for one with a dialog. writeimagefile's default region is the
// whole window; active false takes the visible page, true the page being drawn.
KORVEX_API void readimagefile(const char* filename, int left, int top, int right, int bottom);
KORVEX_API void writeimagefile(const char* filename KORVEX_DEFAULT(nullptr),
                               int left KORVEX_DEFAULT(0), int top KORVEX_DEFAULT(0),
                               int right KORVEX_DEFAULT(INT_MAX),
                               int bottom KORVEX_DEFAULT(INT_MAX),
                               bool active KORVEX_DEFAULT(false),
                               HWND hwnd KORVEX_DEFAULT(nullptr));

// Printing, after the user confirms a print dialog; width and margins are in inches. A null title
// prints the window's title. The defaults print the whole visible page 7 inches wide. Returns 0
// when no printer was found, the dialog was cancelled or the window could not be had, else 1.
KORVEX_API int printimage(const char* title KORVEX_DEFAULT(nullptr),
                          double width KORVEX_DEFAULT(7.0), double leftMargin KORVEX_DEFAULT(0.75),
                          double topMargin KORVEX_DEFAULT(0.75), int left KORVEX_DEFAULT(0),
                          int top KORVEX_DEFAULT(0), int right KORVEX_DEFAULT(INT_MAX),
                          int bottom KORVEX_DEFAULT(INT_MAX), bool active KORVEX_DEFAULT(false),
                          HWND hwnd KORVEX_DEFAULT(nullptr));

// The mouse. The current window records every mouse message it receives, in one queue per kind
// (the kinds are the message numbers below), and remembers the position the latest one carried.
// Positions are in the window's client area; the wheel's are screen positions. A kind outside
// WM_MOUSEMOVE..WM_MOUSEWHEEL is refused: it has no queue, nothing is set for it and
// getmouseclick gives -1, -1.
#ifndef KORVEX_BUILDING_LIBRARY
// The library's own sources use its platform layer's message names of the same spelling instead.
enum mouse_messages {
    WM_MOUSEMOVE = 0x200,
    WM_LBUTTONDOWN = 0x201,
    WM_LBUTTONUP = 0x202,
    WM_LBUTTONDBLCLK = 0x203,
    WM_RBUTTONDOWN = 0x204,
    WM_RBUTTONUP = 0x205,
    WM_RBUTTONDBLCLK = 0x206,
    WM_MBUTTONDOWN = 0x207,
    WM_MBUTTONUP = 0x208,
    WM_MBUTTONDBLCLK = 0x209,
    WM_MOUSEWHEEL = 0x20A
};
#endif  // KORVEX_BUILDING_LIBRARY
// Whether an event of the kind is waiting.
KORVEX_API bool ismouseclick(int kind);
// Takes the oldest waiting event of the kind and gives its position; -1, -1 when none waits. C
// callers pass pointers (either may be null); C++ callers may also pass the two ints themselves.
KORVEX_API void getmouseclick(int kind, int* x, int* y);
#ifdef __cplusplus
extern "C++" inline void getmouseclick(int kind, int& x, int& y) {
    getmouseclick(kind, &x, &y);
}
#endif
// Drops every waiting event of the kind.
KORVEX_API void clearmouseclick(int kind);
// The position the latest mouse message of any kind carried (0, 0 after graphdefaults).
KORVEX_API int mousex(void);
KORVEX_API int mousey(void);
// Calls handler(x, y) on the window's own thread after each event of the kind is queued, so it
// should return quickly; a null handler removes it.
KORVEX_API void registermousehandler(int kind, void (*handler)(int x, int y));
// keepAll true queues every event of the kind in order; false (as every window starts) keeps
// only the latest: a new event of the kind replaces any still waiting.
KORVEX_API void setmousequeuestatus(int kind, bool keepAll);

// Calls that old programs take for granted: the few system calls that programs written for
// Windows make without including anything for them, with their classic codes. The library's own
// sources use its platform layer's calls of the same names instead and skip this block.
#ifndef KORVEX_BUILDING_LIBRARY
// Virtual keys for GetKeyState and GetAsyncKeyState; letters and digits are their upper-case
// characters ('A'..'Z', '0'..'9').
enum virtual_keys {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD1 = 0x61,
    VK_NUMPAD2 = 0x62,
    VK_NUMPAD3 = 0x63,
    VK_NUMPAD4 = 0x64,
    VK_NUMPAD5 = 0x65,
    VK_NUMPAD6 = 0x66,
    VK_NUMPAD7 = 0x67,
    VK_NUMPAD8 = 0x68,
    VK_NUMPAD9 = 0x69,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F5 = 0x74,
    VK_F6 = 0x75,
    VK_F7 = 0x76,
    VK_F8 = 0x77,
    VK_F9 = 0x78,
    VK_F10 = 0x79,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91
};

// GetSystemMetrics indices: the screen's width and height in pixels.
enum system_metrics { SM_CXSCREEN = 0, SM_CYSCREEN = 1 };

// MessageBoxA: the box always has one OK button and shows no icon; the icon flags are accepted
// so that programs asking for one compile. It returns IDOK once the box is dismissed.
enum message_box_flags {
    MB_OK = 0x0000,
    MB_ICONERROR = 0x0010,
    MB_ICONWARNING = 0x0030,
    MB_ICONINFORMATION = 0x0040,
    IDOK = 1
};

// Suspends the calling thread, as delay does.
KORVEX_API void Sleep(unsigned int milliseconds);
// Milliseconds since an arbitrary start (the system's uptime), wrapping after about 49.7 days;
// steady, for timing frames and game loops.
KORVEX_API unsigned int GetTickCount(void);
// The state of a key as the current window has seen it (0 with no window open). The high bit
// (0x8000) is set while the key is down. GetKeyState's low bit flips at every press;
// GetAsyncKeyState's low bit says the key was pressed since the previous GetAsyncKeyState call
// for it.
KORVEX_API short GetKeyState(int virtualKey);
KORVEX_API short GetAsyncKeyState(int virtualKey);
// SM_CXSCREEN or SM_CYSCREEN: the screen size in pixels.
KORVEX_API int GetSystemMetrics(int index);
// Shows the text in a modal box titled with the caption (the text also goes to standard error).
KORVEX_API int MessageBoxA(HWND hwnd, const char* text, const char* caption, unsigned int type);
#define MessageBox MessageBoxA
// Writes value in the radix (2 to 36, lower-case digits) into buffer and returns buffer; only
// radix 10 writes a minus sign, other radixes write the bits as unsigned. A radix outside 2..36
// writes an empty string.
KORVEX_API char* itoa(int value, char* buffer, int radix);
#endif  // KORVEX_BUILDING_LIBRARY

#ifdef __cplusplus
}  // extern "C"
#else
// C has no default arguments, so each call that C++ callers may shorten is a macro in C that
// counts the arguments given and passes the defaults for the rest: closegraph(),
// initwindow(640, 480), writeimagefile("a.bmp") work as in C++. The count tells an empty argument
// list from one argument with the four tests below, which need nothing beyond C99.
#define KORVEX_CAT(a, b) KORVEX_CAT_(a, b)
#define KORVEX_CAT_(a, b) a##b
#define KORVEX_ARG_16(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, n, ...) n
#define KORVEX_ARG_COUNT(...) \
    KORVEX_ARG_16(__VA_ARGS__, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0)
#define KORVEX_HAS_COMMA(...) \
    KORVEX_ARG_16(__VA_ARGS__, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0)
#define KORVEX_COMMA_IF_CALLED(...) ,
#define KORVEX_IS_EMPTY(...)                                                                 \
    KORVEX_IS_EMPTY_(                                                                        \
        KORVEX_HAS_COMMA(__VA_ARGS__), KORVEX_HAS_COMMA(KORVEX_COMMA_IF_CALLED __VA_ARGS__), \
        KORVEX_HAS_COMMA(__VA_ARGS__()), KORVEX_HAS_COMMA(KORVEX_COMMA_IF_CALLED __VA_ARGS__()))
#define KORVEX_IS_EMPTY_(a, b, c, d) KORVEX_HAS_COMMA(KORVEX_CAT5(KORVEX_EMPTY_CASE_, a, b, c, d))
#define KORVEX_CAT5(a, b, c, d, e) a##b##c##d##e
#define KORVEX_EMPTY_CASE_0001 ,
#define KORVEX_COUNT(...) KORVEX_CAT(KORVEX_COUNT_, KORVEX_IS_EMPTY(__VA_ARGS__))(__VA_ARGS__)
#define KORVEX_COUNT_1(...) 0
#define KORVEX_COUNT_0(...) KORVEX_ARG_COUNT(__VA_ARGS__)
#define KORVEX_CALL(name, ...) KORVEX_CAT(korvex_##name##_, KORVEX_COUNT(__VA_ARGS__))(__VA_ARGS__)

#define initwindow(...) KORVEX_CALL(initwindow, __VA_ARGS__)
#define korvex_initwindow_2(w, h) initwindow(w, h, "Korvex", 0, 0, false, true)
#define korvex_initwindow_3(w, h, t) initwindow(w, h, t, 0, 0, false, true)
#define korvex_initwindow_4(w, h, t, l) initwindow(w, h, t, l, 0, false, true)
#define korvex_initwindow_5(w, h, t, l, tp) initwindow(w, h, t, l, tp, false, true)
#define korvex_initwindow_6(w, h, t, l, tp, db) initwindow(w, h, t, l, tp, db, true)
#define korvex_initwindow_7(w, h, t, l, tp, db, ce) initwindow(w, h, t, l, tp, db, ce)

#define initgraph(...) KORVEX_CALL(initgraph, __VA_ARGS__)
#define korvex_initgraph_2(d, m) initgraph(d, m, NULL)
#define korvex_initgraph_3(d, m, p) initgraph(d, m, p)

#define closegraph(...) KORVEX_CALL(closegraph, __VA_ARGS__)
#define korvex_closegraph_0() closegraph(CURRENT_WINDOW)
#define korvex_closegraph_1(w) closegraph(w)

#define showerrorbox(...) KORVEX_CALL(showerrorbox, __VA_ARGS__)
#define korvex_showerrorbox_0() showerrorbox(NULL)
#define korvex_showerrorbox_1(m) showerrorbox(m)

#define writeimagefile(...) KORVEX_CALL(writeimagefile, __VA_ARGS__)
#define korvex_writeimagefile_0() writeimagefile(NULL, 0, 0, INT_MAX, INT_MAX, false, NULL)
#define korvex_writeimagefile_1(f) writeimagefile(f, 0, 0, INT_MAX, INT_MAX, false, NULL)
#define korvex_writeimagefile_2(f, l) writeimagefile(f, l, 0, INT_MAX, INT_MAX, false, NULL)
#define korvex_writeimagefile_3(f, l, t) writeimagefile(f, l, t, INT_MAX, INT_MAX, false, NULL)
#define korvex_writeimagefile_4(f, l, t, r) writeimagefile(f, l, t, r, INT_MAX, false, NULL)
#define korvex_writeimagefile_5(f, l, t, r, b) writeimagefile(f, l, t, r, b, false, NULL)
#define korvex_writeimagefile_6(f, l, t, r, b, a) writeimagefile(f, l, t, r, b, a, NULL)
#define korvex_writeimagefile_7(f, l, t, r, b, a, w) writeimagefile(f, l, t, r, b, a, w)

#define printimage(...) KORVEX_CALL(printimage, __VA_ARGS__)
#define korvex_printimage_0() printimage(NULL, 7.0, 0.75, 0.75, 0, 0, INT_MAX, INT_MAX, false, NULL)
#define korvex_printimage_1(t) printimage(t, 7.0, 0.75, 0.75, 0, 0, INT_MAX, INT_MAX, false, NULL)
#define korvex_printimage_2(t, w) printimage(t, w, 0.75, 0.75, 0, 0, INT_MAX, INT_MAX, false, NULL)
#define korvex_printimage_3(t, w, lm) \
    printimage(t, w, lm, 0.75, 0, 0, INT_MAX, INT_MAX, false, NULL)
#define korvex_printimage_4(t, w, lm, tm) \
    printimage(t, w, lm, tm, 0, 0, INT_MAX, INT_MAX, false, NULL)
#define korvex_printimage_5(t, w, lm, tm, l) \
    printimage(t, w, lm, tm, l, 0, INT_MAX, INT_MAX, false, NULL)
#define korvex_printimage_6(t, w, lm, tm, l, tp) \
    printimage(t, w, lm, tm, l, tp, INT_MAX, INT_MAX, false, NULL)
#define korvex_printimage_7(t, w, lm, tm, l, tp, r) \
    printimage(t, w, lm, tm, l, tp, r, INT_MAX, false, NULL)
#define korvex_printimage_8(t, w, lm, tm, l, tp, r, b) \
    printimage(t, w, lm, tm, l, tp, r, b, false, NULL)
#define korvex_printimage_9(t, w, lm, tm, l, tp, r, b, a) \
    printimage(t, w, lm, tm, l, tp, r, b, a, NULL)
#define korvex_printimage_10(t, w, lm, tm, l, tp, r, b, a, h) \
    printimage(t, w, lm, tm, l, tp, r, b, a, h)
#endif  // __cplusplus

#ifdef __cplusplus
// Text stream: write into bgiout with <<, then draw it line by line at (x, y) or at the current
// position. Drawing empties the stream.
extern KORVEX_API std::ostringstream bgiout;

extern "C" {
KORVEX_API void outstreamxy(int x, int y, std::ostringstream& out = bgiout);
KORVEX_API void outstream(std::ostringstream& out = bgiout);
}
#endif

#endif  // KORVEX_GRAPHICS_H
