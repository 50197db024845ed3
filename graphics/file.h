// Bitmap files: a DIB block written to disk as a BMP file (the 14-byte file header, then the
// packed DIB).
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
// full (CreateReplacementFileA says what happens to links, owners and modes). An uncompressed
// DIB's biSizeImage is set, in the caller's block too, to its true size.
int SaveDIB(HDIB dib, const char* fileName);

// Frees a DIB block; always 0.
int DestroyDIB(HDIB dib);
