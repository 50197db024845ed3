// Keys by their X keysym numbers to virtual keys and typed characters: the one table every
// window system with keys shares, so each gives a program the same codes for the same key.
#pragma once

#include <cstdint>

#include "../types.h"

namespace platform::keys {

// X keysym numbers: the named keys' values, the Latin-1 characters as themselves and other
// Unicode characters as kUnicode + code point.
using Keysym = std::uint32_t;

constexpr Keysym kUnicode = 0x1000000;
constexpr Keysym kBackSpace = 0xFF08;
constexpr Keysym kTab = 0xFF09;
constexpr Keysym kClear = 0xFF0B;
constexpr Keysym kReturn = 0xFF0D;
constexpr Keysym kPause = 0xFF13;
constexpr Keysym kScrollLock = 0xFF14;
constexpr Keysym kEscape = 0xFF1B;
constexpr Keysym kHome = 0xFF50;
constexpr Keysym kLeft = 0xFF51;
constexpr Keysym kUp = 0xFF52;
constexpr Keysym kRight = 0xFF53;
constexpr Keysym kDown = 0xFF54;
constexpr Keysym kPrior = 0xFF55;
constexpr Keysym kNext = 0xFF56;
constexpr Keysym kEnd = 0xFF57;
constexpr Keysym kInsert = 0xFF63;
constexpr Keysym kMenu = 0xFF67;
constexpr Keysym kNumLock = 0xFF7F;
constexpr Keysym kKeypadSpace = 0xFF80;
constexpr Keysym kKeypadEnter = 0xFF8D;
constexpr Keysym kKeypadHome = 0xFF95;
constexpr Keysym kKeypadLeft = 0xFF96;
constexpr Keysym kKeypadUp = 0xFF97;
constexpr Keysym kKeypadRight = 0xFF98;
constexpr Keysym kKeypadDown = 0xFF99;
constexpr Keysym kKeypadPrior = 0xFF9A;
constexpr Keysym kKeypadNext = 0xFF9B;
constexpr Keysym kKeypadEnd = 0xFF9C;
constexpr Keysym kKeypadBegin = 0xFF9D;
constexpr Keysym kKeypadInsert = 0xFF9E;
constexpr Keysym kKeypadDelete = 0xFF9F;
constexpr Keysym kKeypadMultiply = 0xFFAA;
constexpr Keysym kKeypadAdd = 0xFFAB;
constexpr Keysym kKeypadSubtract = 0xFFAD;
constexpr Keysym kKeypadDecimal = 0xFFAE;
constexpr Keysym kKeypadDivide = 0xFFAF;
constexpr Keysym kKeypad0 = 0xFFB0;
constexpr Keysym kKeypad9 = 0xFFB9;
constexpr Keysym kKeypadEqual = 0xFFBD;
constexpr Keysym kF1 = 0xFFBE;
constexpr Keysym kF10 = 0xFFC7;
constexpr Keysym kF24 = 0xFFD5;
constexpr Keysym kShiftLeft = 0xFFE1;
constexpr Keysym kShiftRight = 0xFFE2;
constexpr Keysym kControlLeft = 0xFFE3;
constexpr Keysym kControlRight = 0xFFE4;
constexpr Keysym kCapsLock = 0xFFE5;
constexpr Keysym kMetaLeft = 0xFFE7;
constexpr Keysym kMetaRight = 0xFFE8;
constexpr Keysym kAltLeft = 0xFFE9;
constexpr Keysym kAltRight = 0xFFEA;
constexpr Keysym kDelete = 0xFFFF;
constexpr Keysym kLeftTab = 0xFE20;
constexpr Keysym kLevel3Shift = 0xFE03;

// The virtual key that names the key, the way key-down messages do (letters and digits by their
// upper-case character, whatever the shift state); 0 for a keysym without one.
UINT virtualKeyOf(Keysym keysym);

// Keys reported by their virtual key alone: the navigation and function keys.
bool typesNothing(UINT virtualKey);

// The Latin-1 byte a key types, control characters included, from its keysym and the text the
// window system looked up for it; 0 when it types nothing Latin-1.
BYTE typedCharacter(Keysym keysym, const char* text, int length);

// The character X's key lookup gives a keysym, for a window system without that lookup: ASCII
// as itself, the editing and keypad keys' control characters, and with Control held the control
// character of the sign; 0 for anything else.
char lookedUpText(Keysym keysym, bool control);

}  // namespace platform::keys
