// delay: the program's thread sleeps for a number of milliseconds.
#include <algorithm>

#include "windowdata.h"

using namespace platform;

// A negative wait would be a wait of some four billion milliseconds once taken as unsigned; it
// is taken as no wait at all.
void delay(int milliseconds) {
    Sleep(DWORD(std::max(milliseconds, 0)));
}
