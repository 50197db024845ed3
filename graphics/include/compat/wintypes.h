// The Windows type names that old programs and the compatibility headers beside this one use.
// Sizes are Windows' own (DWORD and UINT are 32 bits), so a program that stores a DWORD in an
// unsigned int, as Windows code often does, keeps working.
#ifndef KORVEX_WINTYPES_H
#define KORVEX_WINTYPES_H

#include "graphics.h"

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned int DWORD;
typedef unsigned int UINT;
typedef long LONG;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef void* LPVOID;
typedef struct korvex_module_handle* HMODULE;
typedef HMODULE HINSTANCE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef WINAPI
#define WINAPI
#endif

#endif  // KORVEX_WINTYPES_H
