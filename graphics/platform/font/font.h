// Fonts and text output on a device context: font creation from a size, angle, weight, family and
// face name, text alignment, drawing a run of 8-bit characters and measuring it. Fonts are found
// through fontconfig and drawn with FreeType; any installed scalable font will do when the named
// face is missing, so creating a font fails only on a machine with no usable font at all.
#pragma once

#include "../gdi/gdi.h"

namespace platform {

// Weights.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;

// Pitch (low two bits) and family (high nibble) of a font request.
constexpr DWORD DEFAULT_PITCH = 0x00;
constexpr DWORD FIXED_PITCH = 0x01;
constexpr DWORD VARIABLE_PITCH = 0x02;
constexpr DWORD FF_DONTCARE = 0x00;
constexpr DWORD FF_ROMAN = 0x10;
constexpr DWORD FF_SWISS = 0x20;
constexpr DWORD FF_MODERN = 0x30;
constexpr DWORD FF_SCRIPT = 0x40;
constexpr DWORD FF_DECORATIVE = 0x50;

// Character set and precision values. Text is always read as Latin-1 and drawn antialiased, so
// these are accepted and have no effect.
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;

// height > 0: the character cell (ascent plus descent) in pixels; height < 0: the em size in
// pixels; 0: a 16-pixel cell. width > 0: the average character width in pixels, the glyphs
// stretched or squeezed to reach it; 0: the face's own proportions. Sizes are limited to 1024
// pixels. escapement: the angle of the baseline in tenths of a degree, counter-clockwise (900
// reads upwards); the glyphs turn with it and orientation is not used. weight: 400 normal, 600
// and above bold (the face's bold style, or the regular one emboldened). italic, underline,
// strikeOut: non-zero to apply. pitchAndFamily picks the generic family (serif, sans-serif,
// monospace, cursive, fantasy) tried after the face name, except for the old bitmap faces
// Console (monospace), Small Fonts and MS Sans Serif (sans-serif) and Script (cursive); a
// trailing " Bold" or " Italic" in the face name asks for that style.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName);

// SetTextAlign returns the previous alignment, GetTextAlign the current one; both return
// GDI_ERROR without a device context.
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// Draws `length` Latin-1 characters at (x, y), logical coordinates, placed by the context's text
// alignment; with TA_UPDATECP at the current position instead, which then moves along the
// baseline (left alignment: to the end of the text; right: to its start; centre: stays). In
// opaque background mode the character cells are filled with the background colour first.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length);

// The advance width of the text and the cell height of the selected font, before any rotation.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size);

}  // namespace platform
