// Device contexts, bitmaps, drawing objects, shapes, pixels and block transfers: the drawing calls
// the library makes on its pages, with the argument order and results the library relies on.
// Shapes take logical coordinates (the viewport origin is added), draw with the selected pen and
// brush in the context's mix mode, and change no pixel outside the bitmap or the clip region.
#pragma once

#include "../types.h"

namespace platform {

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int DEFAULT_PALETTE = 15;

// Pen styles.
constexpr DWORD PS_SOLID = 0x0;
constexpr DWORD PS_NULL = 0x5;
constexpr DWORD PS_USERSTYLE = 0x7;
constexpr DWORD PS_STYLE_MASK = 0xF;
constexpr DWORD PS_ENDCAP_SQUARE = 0x100;
constexpr DWORD PS_JOIN_BEVEL = 0x1000;
constexpr DWORD PS_GEOMETRIC = 0x10000;

// Pen styles, continued: cosmetic pens are one pixel wide.
constexpr DWORD PS_COSMETIC = 0x0;
constexpr DWORD PS_ENDCAP_MASK = 0xF00;
constexpr DWORD PS_JOIN_MASK = 0xF000;
constexpr DWORD PS_TYPE_MASK = 0xF0000;
constexpr DWORD MAX_DASHES = 16;  // longest dash array ExtCreatePen takes

// Brush styles.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    std::uintptr_t lbHatch;
};

// Hatch styles: 8 by 8 line patterns.
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;  // top-left to bottom-right
constexpr int HS_BDIAGONAL = 3;  // bottom-left to top-right
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// GetCurrentObject kinds.
constexpr UINT OBJ_PEN = 1;
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_PAL = 5;
constexpr UINT OBJ_BITMAP = 7;

// Region kinds returned by SelectClipRgn.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

// The bitmap description GetObjectA fills: 24 bytes, laid out as the library's image header.
// bmBits is a 32-bit field and stays 0: a 64-bit address does not fit, and the pixels of a
// device bitmap are reached with GetBitmapBits.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;  // bytes in one row, an even number
    WORD bmPlanes;
    WORD bmBitsPixel;
    std::uint32_t bmBits;
};
static_assert(sizeof(BITMAP) == 24);

// Background modes and mixes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;

// Text alignment.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// Device contexts and objects.
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
HBITMAP CreateCompatibleBitmap(HDC reference, int width, int height);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
int GetObjectA(HGDIOBJ object, int size, void* out);  // bitmaps only

// Pens and brushes. A user-styled pen's array alternates dash and gap lengths in pixels, dash
// first; every dash ends in a square cap half the pen's width long, so a dash of length d on a
// one-pixel pen covers d + 1 pixels and a gap of g leaves g - 1. Only square caps and bevel
// joins are drawn: a geometric pen asking for others is refused, as are widths above INT_MAX.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD dashCount,
                  const DWORD* dashes);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// Monochrome pattern brush from the bitmap's top-left 8 by 8 pixels (a 1-bit bitmap at least
// that large): 0 bits paint in the context's text colour, 1 bits in its background colour.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// Any of the three above, as LOGBRUSH describes it (BS_PATTERN: lbHatch holds the bitmap).
HBRUSH CreateBrushIndirect(const LOGBRUSH* how);
// Give an existing pen or brush what ExtCreatePen or CreateBrushIndirect would make of these
// arguments, without making an object: every context holding it draws with the new one from
// then on. FALSE, with the object unchanged, for a stock object or arguments the makers refuse.
BOOL RemakePen(HPEN pen, DWORD style, DWORD width, const LOGBRUSH* brush, DWORD dashCount,
               const DWORD* dashes);
BOOL RemakeBrush(HBRUSH brush, const LOGBRUSH* how);

// Bitmaps of 1 or 32 bits per pixel. 1-bit rows are word-aligned, bit 7 leftmost; 32-bit rows
// hold 4 bytes a pixel, B, G, R, unused. Rows run from the top.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);

// Regions and clipping. The clip region is kept as a copy, in device coordinates.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN region);  // null removes clipping
int GetClipRgn(HDC dc, HRGN region);     // 1 and a copy, 0 without clipping, -1 on error

// Drawing state.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);  // OPAQUE or TRANSPARENT
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mix);  // R2_COPYPEN or R2_XORPEN
int GetROP2(HDC dc);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);

// Shapes. Boxes are left/top inclusive, right/bottom exclusive, in either corner order; arcs
// and pies run counter-clockwise from the radial through the start point to the radial through
// the end point, the whole ellipse when the two radials coincide.
// A one-pixel cosmetic pen leaves out a line's end point; a geometric pen's square cap covers it.
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);  // alternate fill
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL FloodFill(HDC dc, int x, int y, COLORREF border);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the bitmap or clip region

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop);
// Transfers between a context's bitmap and 32-bit pixels in the caller's memory (4 bytes a
// pixel, B, G, R, unused; rows of 4 x width bytes from the top), in one pass with no bitmap in
// between: the memory stands for a width by height bitmap. BitBltFromMemory combines it with the
// destination at logical (x, y) as BitBlt does (its five raster operations, clipped alike, every
// stored pixel's unused byte cleared); BitBltToMemory copies the source's rectangle at logical
// (x, y) into it, with 0 wherever the rectangle lies off the bitmap. Both answer FALSE for a
// bitmap of other than 32 bits a pixel.
BOOL BitBltFromMemory(HDC destination, int x, int y, int width, int height, const void* pixels,
                      DWORD rop);
BOOL BitBltToMemory(void* pixels, int width, int height, HDC source, int x, int y);

}  // namespace platform

// Device-independent bitmaps, palettes, device capabilities and stretched transfers. The
// records below follow the published BMP layout byte for byte; they are read and written
// whole, so none of them carries padding.
namespace platform {

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;

constexpr UINT DIB_RGB_COLORS = 0;  // the colour table holds RGBQUADs

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;  // "BM": 0x4D42
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
    DWORD biSize;  // 40
    LONG biWidth;
    LONG biHeight;  // positive: rows run bottom-up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct BITMAPCOREHEADER {
    DWORD bcSize;  // 12
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct RGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
};
static_assert(sizeof(RGBTRIPLE) == 3);

// The header and the first of its colours; the rest of the table follows in the same block.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// Reads `lines` rows of the bitmap, from DIB row `start` on (row 0 is the bottom one when the
// header's height is positive), in the format the header asks for: 1, 4, 8, 16, 24 or 32 bits
// with BI_RGB; BI_RLE8 or BI_RLE4 for whole 8- or 4-bit bitmaps; BI_BITFIELDS (5-6-5 or 8-8-8)
// for 16 and 32 bits. Rows are padded to 4 bytes with zeros. Only DIB_RGB_COLORS is offered, and
// only 40-byte headers.
// With null bits and biBitCount 0 the header receives the bitmap's own format. With null bits
// otherwise the header keeps the caller's format, biSizeImage receives the image's size (for
// run lengths, the most the encoding can take) and the colour table (or the three masks) is
// filled in; the result is then TRUE.
// With bits, the rows are written there and the colour table filled in; the result is the number
// of rows written, 0 on failure. No more than biSizeImage bytes are written when it is not 0;
// otherwise the caller's buffer must hold `lines` rows. Run lengths need biSizeImage to hold
// the encoding, which is then written whole and its exact size stored in biSizeImage.
// Rows of 8 bits or fewer take their colours from the layer's own table (black and white; the
// 16 standard colours; the 256-colour system table). Each pixel becomes the nearest colour of
// the table. A colour table holds as many entries as the header's colour count (biClrUsed, or
// the full table).
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);

// Palettes. Pages are true-colour and the only palette is the stock DEFAULT_PALETTE, which every
// context starts with; selecting and realizing it changes no colour. SelectPalette answers the
// previous palette, or null.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// A true-colour device maps no entries: 0, or GDI_ERROR without a context.
constexpr UINT GDI_ERROR = 0xFFFFFFFFu;
UINT RealizePalette(HDC dc);

// Device capabilities: a printer context answers for its printer (print/print.h), every other
// context for the screen its pages are shown on; the figures in comments are the screen's.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;  // 32
constexpr int PLANES = 14;     // 1
constexpr int NUMCOLORS = 24;  // -1: more than a palette holds
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;      // 96
constexpr int LOGPIXELSY = 90;      // 96
constexpr int SIZEPALETTE = 104;    // 0: no palette
constexpr int PHYSICALWIDTH = 110;  // printers: the paper's size in device units
constexpr int PHYSICALHEIGHT = 111;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_STRETCHBLT = 0x0800;
int GetDeviceCaps(HDC dc, int index);  // 0 for an index it does not know

// Copies the source rectangle onto the destination rectangle, stretched or shrunk, nearest
// pixel. Each rectangle runs from its corner by its extents; extents of opposite signs mirror.
// Coordinates are logical in both contexts. Destination pixels outside the destination bitmap or
// its clip region, or whose source pixel lies outside the source bitmap, are left alone; the
// work is bounded by the destination pixels that change. Only SRCCOPY is offered.
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, DWORD rop);

}  // namespace platform
