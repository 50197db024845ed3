// Bitmap files: a DIB block written to disk as a BMP file (the 14-byte file header, then the
// packed DIB) and read back into a new DIB block.
#pragma once

#include "dibutil.h"

// SaveDIB's results.
constexpr int kSaveDibWritten = 0;
// The block holds no DIB the writer can lay out: a core header, or a header whose colour table
// and pixel rows the block does not hold. No file is touched.
constexpr int kSaveDibNotWritable = 1;
constexpr int kSaveDibLockFailed = 3;
// The file could not be created, written whole or put in place; an existing file is unchanged.
constexpr int kSaveDibFileFailed = 4;
constexpr int kSaveDibNullHandle = 20;

// Writes the DIB to `fileName`, replacing any file there only once the new one is written in
// full. An uncompressed DIB's biSizeImage is set, in the caller's block too, to its true size.
int SaveDIB(HDIB dib, const char* fileName);

// Reads a bitmap file from the start of an open file into a new DIB block. Null, with nothing
// left allocated, for anything but a BMP file with a 40-byte (or longer) header whose header,
// colour table and pixel rows the file holds in full and whose sizes fit in 32 bits.
HDIB ReadDIBFile(platform::HANDLE file);

// Opens and reads a bitmap file; a file that cannot be opened shows "File not found". The
// wait cursor shows meanwhile.
HDIB LoadDIB(const char* fileName);

// Frees a DIB block; always 0.
int DestroyDIB(HDIB dib);
